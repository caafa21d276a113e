# Included by CTest after the test cases were discovered: every case starts
# the simulator library on its fixed host link port 24001.
if(qb_app_connect_tests_TESTS)
  set_tests_properties(${qb_app_connect_tests_TESTS} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001)
endif()
