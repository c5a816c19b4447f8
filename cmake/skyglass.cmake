# skyglass_library(name DIR folder [DEPS ...])
#   A static library of every .cpp directly in the folder (and its own subfolders
#   listed with SUBDIRS), so that parallel work in one folder needs no CMake edits.
function(skyglass_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(globs ${ARG_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${ARG_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# skyglass_test(name DIR folder DEPS ...): one GoogleTest program of every .cpp in
# the test folder, registered with CTest test by test.
function(skyglass_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    SKYGLASS_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}"
    SKYGLASS_BIN_DIR_DEFAULT="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
