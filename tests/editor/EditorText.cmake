# The SQL lexer and the statement splitter (no server, no display).
tessaly_test(test_editor_lexer LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyParserTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_splitter LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyScriptProcessorTest.cpp
  LIBS tessaly_editor)
# The script runner on the MariaDB test server.
tessaly_test(test_editor_script_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyScriptServerTest.cpp
  LIBS tessaly_editor)
# The Parameter Manager: formatting and store rules, and its dialog offscreen.
tessaly_test(test_editor_params LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParamsManagerTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_params_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormParamsManagerTest.cpp
  LIBS tessaly_editor Qt6::Test)
# The script runner next to the mariadb client on the test server (one table of scripts).
tessaly_test(test_editor_script_vs_client LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptVsClientTest.cpp
  LIBS tessaly_editor)
