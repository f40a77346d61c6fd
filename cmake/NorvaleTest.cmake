# add_norvale_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI])
# Builds one QtTest executable and registers it with CTest. GUI tests run on the
# offscreen platform so they never need a display.
function(add_norvale_test)
  cmake_parse_arguments(ARG "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE norvale_options norvale_testsupport Qt6::Test ${ARG_LIBS})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "QT_FATAL_WARNINGS=0"
          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# add_norvale_area_tests(TESTS name ... LIBS lib ... [GUI]): one test per name, built from
# name.cpp of the calling folder; a name may hold a subfolder ("check/test_check_page").
function(add_norvale_area_tests)
  cmake_parse_arguments(ARG "GUI" "" "TESTS;LIBS" ${ARGN})
  foreach(test IN LISTS ARG_TESTS)
    get_filename_component(name "${test}" NAME)
    if(ARG_GUI)
      add_norvale_test(NAME ${name} SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp" LIBS ${ARG_LIBS} GUI)
    else()
      add_norvale_test(NAME ${name} SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp" LIBS ${ARG_LIBS})
    endif()
  endforeach()
endfunction()
