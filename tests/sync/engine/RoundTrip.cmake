tessaly_test(test_sync_roundtrip LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoundTripTest.cpp
  LIBS tessaly_sync_engine)
