tessaly_test(test_object_dialogs_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectDialogsLogicTest.cpp
  LIBS tessaly_designers)
tessaly_test(test_object_dialogs_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectDialogsServerTest.cpp
  LIBS tessaly_app Qt6::Test)
