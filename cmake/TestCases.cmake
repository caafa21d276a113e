# Run by CTest (through each test program's include file): registers the
# cases of one GoogleTest program, from the list the build wrote after the
# program's link, or from one made here (cmake/ListTestCases.cmake) when that
# list is missing or older than the program.
#
# By default the cases run in groups: each CTest test starts the program
# once for up to QB_TEST_GROUP_SIZE of its cases (dealt out in turn, so a
# suite of slow cases is spread over the groups). Starting a test program
# under the sanitizers costs a tenth to a third of a second, more than most
# cases take, and the suite holds thousands. With QB_TEST_CASES=1 in the
# environment every case is a CTest test of its own, for `ctest -R <case>`.
#
# Variables set by the include file: QB_TC_PROGRAM, QB_TC_NAME (the target),
# QB_TC_WORKDIR, QB_TC_LIST (the cached case list), QB_TC_LABEL,
# QB_TC_TIMEOUT, QB_TC_ENV, QB_TC_GROUP_SIZE. Sets <name>_TESTS to the CTest
# names, for include files that give them properties (resource locks).

if(NOT EXISTS "${QB_TC_PROGRAM}")
  add_test(${QB_TC_NAME}_NOT_BUILT ${QB_TC_NAME}_NOT_BUILT)
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/ListTestCases.cmake")
if(QB_TC_LIST_ERROR)
  add_test(${QB_TC_NAME}_NOT_LISTED "${QB_TC_PROGRAM}" --gtest_list_tests)
  set_tests_properties(${QB_TC_NAME}_NOT_LISTED PROPERTIES WORKING_DIRECTORY "${QB_TC_WORKDIR}"
                       LABELS "${QB_TC_LABEL}" ENVIRONMENT "${QB_TC_ENV}")
  set(${QB_TC_NAME}_TESTS ${QB_TC_NAME}_NOT_LISTED)
  return()
endif()

file(STRINGS "${QB_TC_LIST}" _cases)
list(LENGTH _cases _count)
set(_names "")
if("$ENV{QB_TEST_CASES}" STREQUAL "" OR "$ENV{QB_TEST_CASES}" STREQUAL "0")
  set(_size ${QB_TC_GROUP_SIZE})
  if(NOT _size GREATER 0)
    set(_size 1)
  endif()
else()
  set(_size 1)
endif()

if(_size EQUAL 1)
  foreach(_case IN LISTS _cases)
    add_test("${_case}" "${QB_TC_PROGRAM}" "--gtest_filter=${_case}" --gtest_also_run_disabled_tests)
    # A case that skips itself shows as skipped in CTest's summary.
    set_tests_properties("${_case}" PROPERTIES WORKING_DIRECTORY "${QB_TC_WORKDIR}"
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                         LABELS "${QB_TC_LABEL}" TIMEOUT ${QB_TC_TIMEOUT} ENVIRONMENT "${QB_TC_ENV}")
    list(APPEND _names "${_case}")
  endforeach()
else()
  math(EXPR _groups "(${_count} + ${_size} - 1) / ${_size}")
  if(_groups EQUAL 0)
    set(${QB_TC_NAME}_TESTS "")
    return()
  endif()
  math(EXPR _last "${_groups} - 1")
  foreach(_g RANGE ${_last})
    set(_filter "")
    set(_n 0)
    set(_i ${_g})
    while(_i LESS _count)
      list(GET _cases ${_i} _case)
      if(_filter)
        string(APPEND _filter ":")
      endif()
      string(APPEND _filter "${_case}")
      math(EXPR _n "${_n} + 1")
      math(EXPR _i "${_i} + ${_groups}")
    endwhile()
    math(EXPR _number "${_g} + 1")
    set(_test "${QB_TC_NAME}/${_number}of${_groups}")
    # A case that fails does not stop the group: the program runs the rest
    # and its output names the failed ones ("[  FAILED  ]").
    add_test("${_test}" "${QB_TC_PROGRAM}" "--gtest_filter=${_filter}" --gtest_also_run_disabled_tests)
    math(EXPR _timeout "${QB_TC_TIMEOUT} * ${_n}")
    if(_timeout GREATER 1800)
      set(_timeout 1800)
    endif()
    # Until CTest has timed a run, the groups of more cases start first.
    set_tests_properties("${_test}" PROPERTIES WORKING_DIRECTORY "${QB_TC_WORKDIR}" COST ${_n}
                         LABELS "${QB_TC_LABEL}" TIMEOUT ${_timeout} ENVIRONMENT "${QB_TC_ENV}")
    list(APPEND _names "${_test}")
  endforeach()
endif()
set(${QB_TC_NAME}_TESTS ${_names})
