# One CTest test per GoogleTest suite of a test program (the filter "Suite.*"), found when CTest starts.
#
# A program of this size costs up to a second of CPU to start (more under the sanitizers): one process per
# suite instead of one per test runs the same tests in a quarter of the starts. The tests of a suite share
# their process and its temporary home, as they do when the program is run by hand.
#
#   vexo_add_test_suites(target [TIMEOUT_PER_TEST seconds] [PROPERTIES name value ...])
# TIMEOUT_PER_TEST is multiplied by the number of tests in each suite; PROPERTIES are set on every suite.
set(VEXO_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VexoTestSuitesList.cmake")

function(vexo_add_test_suites target)
  # Read argument by argument: a value such as LABELS "gui;dbus" keeps its list, joined with "|" below.
  set(timeoutPerTest "")
  set(properties "")
  set(mode "")
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 1 ${last})
    set(argument "${ARGV${index}}")
    if(argument STREQUAL "TIMEOUT_PER_TEST" OR argument STREQUAL "PROPERTIES")
      set(mode "${argument}")
    elseif(mode STREQUAL "TIMEOUT_PER_TEST")
      set(timeoutPerTest "${argument}")
    elseif(mode STREQUAL "PROPERTIES")
      string(REPLACE ";" "|" argument "${argument}")
      list(APPEND properties "${argument}")
    else()
      message(FATAL_ERROR "vexo_add_test_suites: unexpected argument ${argument}")
    endif()
  endforeach()
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${listed}\" OR NOT \"${listed}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\"\n"
    "     OR NOT \"${listed}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(VEXO_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(VEXO_SUITES_OUTPUT [==[${listed}]==])\n"
    "    set(VEXO_SUITES_TIMEOUT_PER_TEST [==[${timeoutPerTest}]==])\n"
    "    set(VEXO_SUITES_PROPERTIES [==[${properties}]==])\n"
    "    include([==[${VEXO_TEST_SUITES_SCRIPT}]==])\n"
    "  endif()\n"
    "  include(\"${listed}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
