# qb-simdata's command line: --help prints the usage and succeeds; a first
# word that looks like an option, or none, is refused with the usage; none
# of them writes anything into the working folder.
# Run with -DTOOL=<qb-simdata> -DWORK=<an empty folder>.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
function(expect args status)
  execute_process(COMMAND "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL status)
    message(FATAL_ERROR "qb-simdata ${args}: status ${result}, expected ${status}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "usage: qb-simdata <simulator folder>")
    message(FATAL_ERROR "qb-simdata ${args}: no usage\n${out}${err}")
  endif()
  file(GLOB written "${WORK}/*")
  if(written)
    message(FATAL_ERROR "qb-simdata ${args} wrote ${written}")
  endif()
endfunction()
expect("--help" 0)
expect("-h" 0)
expect("" 2)
expect("--samples;5" 2)
expect("-x" 2)
expect("--serial-trace" 2)
