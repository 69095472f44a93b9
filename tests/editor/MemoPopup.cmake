# The editor popup shared by the SQL, routine and code editors: its commands on a memo, their
# keys, keyboard macros, incremental search, user ranges, HTML export, link underlining and the
# undo limit and editing options of the editor settings (offscreen).
tessaly_test(test_editor_memo_popup_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MemoPopupGuiTest.cpp
  LIBS tessaly_editor Qt6::Test)
