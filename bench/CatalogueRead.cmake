# Reading a live database for the structure comparison against a client loop, 2,000 and
# 10,000 tables, both as whole processes in turns.
tessaly_bench(bench_catalogue_read
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_read.cpp
  LIBS tessaly_sync_wizards)
add_dependencies(bench_catalogue_read bench_rusage)
