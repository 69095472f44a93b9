# Object kinds and identifier rules of other dialects: statement texts and comparison steps.
tessaly_test(test_sync_engine_other_kinds LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineOtherKindsTest.cpp
  LIBS tessaly_sync_engine)
