# Index files (CDX) and key expressions; included by this directory's
# CMakeLists.txt.
set(ZEP_TABLE_INDEX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/key_expr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/cdx_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/cdx_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/cdx_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/cdx_build.cpp)

zep_library(runtime_table_index SOURCES ${ZEP_TABLE_INDEX_SOURCES} DEPS runtime_base runtime_codepage)

zep_test(runtime_table_index_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/key_expr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/cdx_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/mem_files.cpp
  DEPS runtime_table_index runtime_table_fixtures)

# The benchmark builds from a table file through zepdb's own command.
zep_bench(cdx_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/cdx_bench.cpp DEPS runtime_table_index runtime_table zepdb_tool)

# The fuzz target needs clang's libFuzzer (configure with CXX=clang++
# -DZEP_FUZZ=ON); tools/fuzz_cdx.sh builds and runs it without CMake. The
# index sources are compiled into the target so that libFuzzer sees their
# coverage.
option(ZEP_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(ZEP_FUZZ)
  add_executable(cdx_fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz/cdx_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/internal/mem_files.cpp
                          ${ZEP_TABLE_INDEX_SOURCES})
  target_include_directories(cdx_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(cdx_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(cdx_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(cdx_fuzz PRIVATE runtime_base)
endif()
