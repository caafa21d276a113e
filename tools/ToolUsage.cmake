# The check of a tool's command line that the usage tests share: run with
# -DTOOL=<the tool> -DWORK=<a folder to run it in, emptied first>, with
# USAGE set to the start of its usage line. expect(<arguments> <status>)
# runs the tool in WORK: it must end with the status, print the usage and
# write nothing there.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(_tool_name "${TOOL}" NAME)
function(expect args status)
  execute_process(COMMAND "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL status)
    message(FATAL_ERROR "${_tool_name} ${args}: status ${result}, expected ${status}\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${USAGE}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${_tool_name} ${args}: no usage\n${out}${err}")
  endif()
  file(GLOB written "${WORK}/*")
  if(written)
    message(FATAL_ERROR "${_tool_name} ${args} wrote ${written}")
  endif()
endfunction()
