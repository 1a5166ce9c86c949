# One test program and one CTest entry for every *_tests.cpp beside the code it tests.
# quorvel_add_tests(<library> [extra libraries...])
# They carry the label "unit" and the target quorvel_unit_tests builds them all: the Windows
# build builds and runs just these (make test-windows).
function(quorvel_add_tests library)
  if(NOT TARGET quorvel_unit_tests)
    add_custom_target(quorvel_unit_tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_tests.cpp)
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${library}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${library} ${ARGN} quorvel_testsupport GTest::gtest
                                            GTest::gtest_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${library}/${name} COMMAND ${target})
    set_tests_properties(${library}/${name} PROPERTIES LABELS unit ENVIRONMENT
                         "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
    add_dependencies(quorvel_unit_tests ${target})
  endforeach()
endfunction()
