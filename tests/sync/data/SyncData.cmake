tessaly_test(test_sync_data LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataValuesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DataMergeTest.cpp
  LIBS tessaly_sync_data)
