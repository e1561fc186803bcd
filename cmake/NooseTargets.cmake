# noose_library(name DIR dir DEPS deps... PRIVATE_DEPS deps... TEST_DEPS deps...)
#   A static library of every .cpp in DIR that is not a test, plus one GoogleTest
#   executable for each *_test.cpp beside it.
#
#   Every library has an include root of its own in the build tree, holding only its folder
#   (a link to the source folder under the same relative path, so includes read
#   "screen/show_text.h" as everywhere else). A target sees the headers of the libraries it
#   links and no others: an include across the layers fails to build instead of only failing
#   to link.
function(noose_include_root name dir)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${dir} ${root}/${relative} SYMBOLIC)
  set(noose_root ${root} PARENT_SCOPE)
endfunction()

function(noose_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  noose_include_root(${name} ${ARG_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${noose_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${noose_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  if(NOOSE_TESTS)
    foreach(test_source ${tests})
      get_filename_component(test_name ${test_source} NAME_WE)
      set(target ${name}_${test_name})
      add_executable(${target} ${test_source})
      target_link_libraries(${target} PRIVATE ${name} ${ARG_PRIVATE_DEPS} ${ARG_TEST_DEPS}
                                              GTest::gtest_main GTest::gmock)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                           PROPERTIES ENVIRONMENT "NOOSE_BINARY_DIR=${PROJECT_BINARY_DIR}")
    endforeach()
  endif()
endfunction()
