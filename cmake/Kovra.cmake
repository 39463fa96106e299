# Helpers shared by every folder.
#
# Sources are collected by folder so that a new unit needs no edit of the
# build files: every *.cpp directly inside the listed folders belongs to the
# target; tests live in a tests/ folder beside the code.

# The sanitizers' settings for every test run (and `make test`, `make fuzz`):
# a report halts the program with exit code 86.
set(KOVRA_SANITIZER_EXIT_CODE 86)
set(KOVRA_SANITIZER_ENV
  "ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:exitcode=${KOVRA_SANITIZER_EXIT_CODE}"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=${KOVRA_SANITIZER_EXIT_CODE}"
  "LSAN_OPTIONS=exitcode=${KOVRA_SANITIZER_EXIT_CODE}")

function(kovra_collect_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# kovra_shared_library(NAME DIRS d1 d2 ... LIBS l1 l2 ...)
function(kovra_shared_library name)
  cmake_parse_arguments(K "" "" "DIRS;LIBS" ${ARGN})
  kovra_collect_sources(srcs ${K_DIRS})
  if(NOT srcs)
    # A deliverable whose subsystems are not built yet has no target.
    return()
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${K_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
endfunction()

# kovra_tests(NAME DIR dir LIBS l1 ...): one GoogleTest program per folder,
# every test registered with CTest.
function(kovra_tests name)
  cmake_parse_arguments(K "" "DIR" "LIBS" ${ARGN})
  if(NOT KOVRA_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/*.cpp)
  set(libs)
  foreach(l IN LISTS K_LIBS)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  if(NOT srcs OR NOT libs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE KOVRA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/data")
  set(env "KOVRA_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin;KOVRA_ROOT=${CMAKE_BINARY_DIR}/test-root/${name}")
  if(KOVRA_SANITIZE)
    # A sanitizer report ends the program with its own exit code, one no
    # program here uses, so that a report on a path whose test expects a
    # refusal (exit code 1) still fails the test. Child processes inherit it.
    list(APPEND env ${KOVRA_SANITIZER_ENV})
  endif()
  # gtest_discover_tests flattens the lists it is given as properties, so a
  # second "NAME=value" would be lost: the environment is set on the
  # discovered tests by an include file that ctest reads after discovery.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake
    CONTENT "if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
endfunction()

# kovra_fuzz_targets(DIR dir LIBS l1 ...): every fuzz_*.cpp in DIR becomes a
# libFuzzer program (clang only, built with -DKOVRA_FUZZ=ON). Its seeds are
# committed in DIR/corpus/<target name>/; `make fuzz` runs each target on a
# scratch copy of them.
function(kovra_fuzz_targets)
  cmake_parse_arguments(K "" "DIR" "LIBS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KOVRA_FUZZ needs clang (libFuzzer): -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  set(libs)
  foreach(l IN LISTS K_LIBS)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_DIR}/fuzz_*.cpp)
  foreach(src IN LISTS fuzz_srcs)
    get_filename_component(n ${src} NAME_WE)
    add_executable(${n} ${src})
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${n} PRIVATE ${libs})
    add_dependencies(fuzz_targets ${n})
  endforeach()
endfunction()
