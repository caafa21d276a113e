# Included by CTest after the test cases were discovered: the cases that
# start the simulator library run one at a time (each on free ports of its own).
# They are the longest chain of the suite, so they start first: the other
# tests run beside them instead of after them.
if(qb_app_connect_tests_TESTS)
  set_tests_properties(${qb_app_connect_tests_TESTS} PROPERTIES RESOURCE_LOCK halvarexsim25x_port_24001 COST 1000)
endif()
