# zep_library(NAME SOURCES a.cpp b.cpp DEPS lib1 lib2)
#   A static library of ours; the include root is the repository, so headers
#   are included as "runtime/terminal/screen.h".
function(zep_library name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS})
endfunction()

# Test labels, so that a developer runs a part:
#   ctest -L unit    the quick ones, in seconds: what to run after each change
#   ctest -L slow    the GoogleTest binaries that take longer (files, locks,
#                    waits, whole sessions) and the scripts that are no tmux test
#   ctest -L tmux    the real program driven in tmux (one at a time)
# A zep_test is unit unless it is named in ZEP_SLOW_TESTS below (put it there
# when it takes more than a few seconds); a tmux test is added with
# zep_tmux_test; any other add_test is labelled where it is added
# (set_tests_properties(... PROPERTIES LABELS slow)).
set(ZEP_SLOW_TESTS
  runtime_keys_test runtime_table_test runtime_table_index_test zepdb_test store_test
  entry_test entry_editors_test declaration_test declaration_qx_test declaration_folders_test
  maintenance_test shell_test)

# zep_test(NAME SOURCES a_test.cpp DEPS lib1)
#   One GoogleTest binary, registered with CTest as one test, labelled unit
#   or slow (above).
function(zep_test name)
  if(NOT ZEP_TESTS)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(label unit)
  if(name IN_LIST ZEP_SLOW_TESTS)
    set(label slow)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${label}
    ENVIRONMENT "ZEP_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEP_BINARY_DIR=${PROJECT_BINARY_DIR};ZEP_FIXTURES=${PROJECT_SOURCE_DIR}/../shared/fixtures")
endfunction()

# zep_tmux_test(NAME COMMAND args...)
#   A script that drives a real program in tmux: labelled tmux and run alone
#   (two tmux servers starting at once on a loaded machine trip each other).
function(zep_tmux_test name)
  if(NOT ZEP_TESTS)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${Z_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS tmux RUN_SERIAL TRUE)
endfunction()

# zep_bench(NAME SOURCES a_bench.cpp DEPS lib1): built only with ZEP_BENCH.
function(zep_bench name)
  if(NOT ZEP_BENCH)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
