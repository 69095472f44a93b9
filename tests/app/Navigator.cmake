tessaly_test(test_navigator_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavigatorLogicTest.cpp
  LIBS tessaly_app)
tessaly_test(test_navigator_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavigatorServerTest.cpp
  LIBS tessaly_app Qt6::Test)
