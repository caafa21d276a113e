# Included by CTest after the test cases were discovered: the cases that
# load the simulator library run one at a time (each on free ports of its own).
if(qb_plugin_library_tests_TESTS)
  set_tests_properties(${qb_plugin_library_tests_TESTS} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001)
endif()
