tessaly_test(test_schema_compare_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchemaCompareRunTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
tessaly_test(test_schema_compare_form_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormSchemaCompareServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
tessaly_test(test_schema_compare_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormSchemaCompareTest.cpp
  LIBS tessaly_sync_wizards)
tessaly_test(test_schema_compare_opener LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchemaCompareOpenerGuiTest.cpp
  LIBS tessaly_app)
tessaly_test(test_schema_compare_real_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchemaCompareRealDatabasesTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
