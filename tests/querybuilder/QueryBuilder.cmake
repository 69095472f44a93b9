# The query builder component: model and SQL writer, SQL reading, generated queries on the server.
tessaly_test(test_querybuilder_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SqlWriterTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SqlReaderTest.cpp
  LIBS tessaly_querybuilder)
tessaly_test(test_querybuilder_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QueryBuilderServerTest.cpp ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_querybuilder)
