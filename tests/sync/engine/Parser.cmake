tessaly_test(test_sync_parser LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParserLexerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ParserMySQLTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ParserExtractTest.cpp
  LIBS tessaly_sync_engine)
