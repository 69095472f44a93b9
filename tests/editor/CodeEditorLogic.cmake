# The code editor's kinds, word lists and text coding, searching and replacing, and the editor
# commands' text rules (no server, no display).
tessaly_test(test_editor_code_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodeEditorLogicTest.cpp
  LIBS tessaly_editor)
