tessaly_test(test_app_documents LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocumentFilesTest.cpp
  LIBS tessaly_app)
