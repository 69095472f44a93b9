tessaly_test(test_sync_data LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataValuesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DataMergeTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DataScriptTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ValueFormatsTest.cpp
  LIBS tessaly_sync_data)
tessaly_test(test_sync_data_server LABEL server
  SERIAL DataValueFitServer.ARowLongerThanTheServersPacketIsNamedBeforeItIsSent
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataCompareServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DataCompareFixture.h
          ${CMAKE_CURRENT_LIST_DIR}/DataValueFitServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DBCConnectionServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DBCMySQLExecServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_data)
