tessaly_test(test_sync_engine LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineVocabularyTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EngineCompareTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EngineExtractTest.cpp
  LIBS tessaly_sync_engine)

# The engine's messages shown by the program.
tessaly_test(test_sync_engine_messages LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineMessagesTest.cpp
  LIBS tessaly_app)
