# The server's own SQL scripts (/usr/share/mysql/*.sql), formatted with the shipped configuration.
tessaly_test(test_formatter_server_scripts LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerScriptsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
