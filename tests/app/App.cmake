tessaly_test(test_app_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppLogicTest.cpp
  LIBS tessaly_app)
tessaly_test(test_app_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
tessaly_test(test_app_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppServerTest.cpp
  LIBS tessaly_app)
