# The server's own stored programs (the sys schema's routines), formatted and created again.
tessaly_test(test_formatter_mysql_program_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLProgramServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/LayoutServerSupport.h
  LIBS tessaly_formatter tessaly_driver)
