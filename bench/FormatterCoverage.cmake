# The share of the server test suite's statements (mariadb-test package) the SQL formatter lays out.
if(TARGET tessaly_formatter)
  tessaly_bench(formatter_coverage
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatter_coverage.cpp
    LIBS tessaly_formatter)
  target_compile_definitions(formatter_coverage PRIVATE
    TESSALY_SOURCE_RESOURCES="${TESSALY_SOURCE_RESOURCES}")
endif()
