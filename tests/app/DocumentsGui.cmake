tessaly_test(test_app_documents_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocumentsGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
tessaly_test(test_app_documents_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocumentsServerTest.cpp
  LIBS tessaly_app Qt6::Test)
