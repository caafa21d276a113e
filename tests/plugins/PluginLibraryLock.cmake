# Included by CTest after the test cases were discovered: the cases that load
# the simulator library use its fixed host link port 24001.
foreach(_qb_case IN ITEMS PluginLibrary.ExportsOnlyGetSimInterface PluginLibrary.StartsOnLoopbackPort24001
                          PluginLibrary.SecondLoadIsRefused)
  if(TEST ${_qb_case})
    set_tests_properties(${_qb_case} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001)
  endif()
endforeach()
