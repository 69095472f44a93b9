# The SQL editor's plain logic: history store, document analyzer, completion rules, editor files.
tessaly_test(test_editor_history LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SQLHistoryTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_analyzer LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SQLAnalyzerTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_document_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SQLEditorLogicTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_history_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormSQLHistoryTest.cpp
  LIBS tessaly_editor)
