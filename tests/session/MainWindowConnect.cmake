tessaly_test(test_session_keys_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyDialogsGuiTest.cpp
  LIBS tessaly_session)
tessaly_test(test_session_mainwindow_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowConnectGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
