# The describe windows (F4) and the About box.
tessaly_test(test_describe_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DescribeGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
tessaly_test(test_describe_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DescribeServerTest.cpp
  LIBS tessaly_app Qt6::Test)
