# The query builder window: filter store and settings, and the window on the server.
tessaly_test(test_editor_aqb_filters LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AQBFiltersTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_aqb_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormAQBTest.cpp
  LIBS tessaly_editor Qt6::Test)
