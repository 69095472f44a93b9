tessaly_test(test_formatter_layout LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutQueryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutExpressionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutBlockTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutDefinitionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutIdempotenceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMarginTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
tessaly_test(test_formatter_component LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComponentFormatterTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
tessaly_test(test_formatter_config LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComponentConfigTest.cpp
  LIBS tessaly_formatter)
tessaly_test(test_formatter_dialog LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComponentDialogTest.cpp
  LIBS tessaly_formatter_dialog)
