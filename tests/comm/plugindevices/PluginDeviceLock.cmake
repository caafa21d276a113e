# Included by CTest after the cases were discovered: the cases that load a
# simulator library share the simulator's fixed port and instance guard.
if(qb_plugin_device_tests_TESTS)
  set_tests_properties(${qb_plugin_device_tests_TESTS} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001)
endif()
