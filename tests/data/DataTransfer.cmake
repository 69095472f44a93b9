# Export and import of grid and table data: the text reader and writer and the import mapping
# (no server); exports and imports round-tripped against the test server, read back by Python's
# csv module and openpyxl.
tessaly_test(test_data_transfer LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataTransferTest.cpp
  LIBS tessaly_data)
tessaly_test(test_data_transfer_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataTransferServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_data)
tessaly_test(test_data_transfer_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataTransferGuiTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_data Qt6::Test)
tessaly_test(test_xlsx_number_patch LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XlsxNumberPatchTest.cpp
  LIBS tessaly_data)
