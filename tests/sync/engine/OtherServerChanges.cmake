# Structure changes of PostgreSQL and Firebird targets, run by each database's own client on a
# real server and checked against the master's dump.
tessaly_test(test_sync_engine_other_server_changes LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineOtherServerChangesTest.cpp
  LIBS tessaly_sync_engine)
