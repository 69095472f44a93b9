tessaly_test(test_object_actions_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectActionsLogicTest.cpp
  LIBS tessaly_app)
tessaly_test(test_object_actions_server LABEL server SERIAL ObjectActions.FlushCommitAndRollback
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectActionsServerTest.cpp
  LIBS tessaly_app Qt6::Test)
