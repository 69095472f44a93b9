# The filter builder's conditions and the BLOB viewer's picture kinds and hex dump (no server),
# and both dialogs on the grid against the test server.
tessaly_test(test_data_filter_blob LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterBuilderTest.cpp
  LIBS tessaly_data)
tessaly_test(test_data_blob_filter_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlobViewerServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_data Qt6::Test)
