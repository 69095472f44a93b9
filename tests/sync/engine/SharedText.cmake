# The texts the schema objects share, and the object lists that hold them.
tessaly_test(test_sync_shared_text LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedTextTest.cpp
  LIBS tessaly_sync_engine)
