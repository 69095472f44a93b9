# Scripts of the other dialects as each database's own tool reads them: terminators, separators,
# routine and type texts, privileges, sequences and descriptions.
tessaly_test(test_sync_engine_dialect_scripts LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineDialectScriptTest.cpp
  LIBS tessaly_sync_engine)
