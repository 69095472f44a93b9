tessaly_test(test_sync_engine_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineServerTest.cpp
  LIBS tessaly_sync_engine)
