# zep_library(NAME SOURCES a.cpp b.cpp DEPS lib1 lib2)
#   A static library of ours; the include root is the repository, so headers
#   are included as "runtime/terminal/screen.h".
function(zep_library name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS})
endfunction()

# zep_test(NAME SOURCES a_test.cpp DEPS lib1)
#   One GoogleTest binary, registered with CTest as one test.
function(zep_test name)
  if(NOT ZEP_TESTS)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ZEP_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEP_BINARY_DIR=${PROJECT_BINARY_DIR};ZEP_FIXTURES=${PROJECT_SOURCE_DIR}/../shared/fixtures")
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
