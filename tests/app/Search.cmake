# The object search: its LIKE patterns and queries, and the search against the server's catalogue.
tessaly_test(test_search_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchLogicTest.cpp
  LIBS tessaly_app)
tessaly_test(test_search_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_app Qt6::Test)
