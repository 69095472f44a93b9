# Comparison scripts of other dialects run on real PostgreSQL and Firebird servers.
tessaly_test(test_sync_engine_other_servers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineOtherServersTest.cpp
  LIBS tessaly_sync_engine)
