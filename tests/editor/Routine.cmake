# The routine editor: its plain rules, compiling and running routines on the test server, and
# the window offscreen.
tessaly_test(test_editor_routine_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutineSqlTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_routine_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutineServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_routine_window LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormProcedureBuilderTest.cpp
  LIBS tessaly_app Qt6::Test)
