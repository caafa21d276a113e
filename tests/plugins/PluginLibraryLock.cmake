# Included by CTest after the test cases were discovered: every case that
# loads the simulator library uses its fixed host link port 24001.
if(qb_plugin_library_tests_TESTS)
  set_tests_properties(${qb_plugin_library_tests_TESTS} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001)
endif()
