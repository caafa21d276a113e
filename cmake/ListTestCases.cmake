# Lists the cases of one GoogleTest program into QB_TC_LIST, one
# "Suite.Case" a line, unless the list is newer than the program. Run after
# the program's link (cmake -P, so the programs are listed by the build's
# parallel jobs) and, should that list be missing, by CTest through
# TestCases.cmake. Sets QB_TC_LIST_ERROR when the program failed to list.
#
# Variables: QB_TC_PROGRAM, QB_TC_WORKDIR, QB_TC_LIST, QB_TC_ENV.

set(QB_TC_LIST_ERROR "")
if(NOT EXISTS "${QB_TC_LIST}" OR NOT "${QB_TC_LIST}" IS_NEWER_THAN "${QB_TC_PROGRAM}")
  # The program lists its cases in the environment it runs its tests in.
  set(_saved "")
  foreach(_pair IN LISTS QB_TC_ENV)
    if(_pair MATCHES "^([^=]+)=(.*)$")
      list(APPEND _saved "${CMAKE_MATCH_1}")
      if(DEFINED ENV{${CMAKE_MATCH_1}})
        set(_old_${CMAKE_MATCH_1} "$ENV{${CMAKE_MATCH_1}}")
      endif()
      set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  execute_process(
    COMMAND "${QB_TC_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${QB_TC_WORKDIR}"
    TIMEOUT 60
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _error)
  foreach(_name IN LISTS _saved)
    if(DEFINED _old_${_name})
      set(ENV{${_name}} "${_old_${_name}}")
    else()
      unset(ENV{${_name}})
    endif()
  endforeach()
  if(NOT _result EQUAL 0)
    message(WARNING "${QB_TC_PROGRAM} --gtest_list_tests failed (${_result}): ${_error}")
    set(QB_TC_LIST_ERROR "${_result}")
    return()
  endif()
  # The listing: "Suite." lines, then "  Case" lines; parameterised ones
  # carry a "  # GetParam() = ..." comment after the name.
  string(REPLACE ";" "\\;" _output "${_output}")
  string(REPLACE "\n" ";" _lines "${_output}")
  set(_cases "")
  set(_suite "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*\\.)")
      set(_suite "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^  ([^ ]+)" AND _suite)
      list(APPEND _cases "${_suite}${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REPLACE ";" "\n" _text "${_cases}")
  file(WRITE "${QB_TC_LIST}" "${_text}\n")
endif()

