# The SQL formatter component on a 5 MB script, timed against the "sql-formatter" package of the
# npm registry by formatter_compare.sh (which installs that package into a temporary folder).
if(TARGET tessaly_formatter)
  tessaly_bench(formatter_compare
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatter_compare.cpp
    LIBS tessaly_formatter tessaly_platform)
endif()
