# skyglass_library(name SOURCES file.cpp ... DEPS library ...)
#   A static library of the named sources (relative to the calling folder) on the named
#   libraries. Every .cpp file of a source folder is in some target's list
#   (skyglass_check_sources), so a new file is one line in its folder's CMakeLists.txt.
function(skyglass_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_SOURCES)
    message(FATAL_ERROR "skyglass_library(${name}): name its SOURCES and DEPS "
      "(unexpected: ${ARG_UNPARSED_ARGUMENTS})")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The sources of every target made so far below `dir`, as absolute paths, into `out`.
function(skyglass_target_sources dir out)
  set(all)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(srcs ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    foreach(src ${srcs})
      if(src MATCHES "^\\$<")
        continue()  # generator expressions (object files of another target)
      endif()
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${srcdir})
      list(APPEND all ${abs})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    skyglass_target_sources(${sub} sub_srcs)
    list(APPEND all ${sub_srcs})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# skyglass_check_sources(folder ... [SKIP folder ...]): fails the configure when a .cpp file
# below one of the folders (source-relative) is built by no target, so that no file is
# silently left out. SKIP names folders not built in this configuration.
function(skyglass_check_sources)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  skyglass_target_sources(${PROJECT_SOURCE_DIR} built)
  set(missing)
  foreach(folder ${ARG_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file ${files})
      set(skipped FALSE)
      foreach(skip ${ARG_SKIP})
        if(file MATCHES "^${PROJECT_SOURCE_DIR}/${skip}/")
          set(skipped TRUE)
        endif()
      endforeach()
      if(NOT skipped AND NOT file IN_LIST built)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND missing ${rel})
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "These sources are in no target; name each in its folder's "
      "CMakeLists.txt:\n  ${text}")
  endif()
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
