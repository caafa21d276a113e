# Included by CTest after the test cases were discovered. The cases that
# start the simulator library are the longest of the suite, so they start
# first: the other tests run beside them instead of after them. Each start
# of their program takes free ports and a runtime folder of its own, so its
# groups also run beside each other.
if(qb_app_connect_tests_TESTS)
  set_tests_properties(${qb_app_connect_tests_TESTS} PROPERTIES COST 1000)
endif()
