# CREATE TABLE, column, key and privilege texts of the other dialects, by their grammar.
tessaly_test(test_sync_engine_dialect_ddl LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineDialectDdlTest.cpp
  LIBS tessaly_sync_engine)
