tessaly_test(test_sync_wizards_datasync LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataSyncRunTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
tessaly_test(test_sync_wizards_datasync_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormSynchronizationTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards Qt6::Test)
tessaly_test(test_sync_data_fidelity LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataSyncFidelityTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
