# The structure comparison benchmark: 500 to 20,000 tables, each size as whole processes, time
# and peak memory.
tessaly_bench(bench_sync_engine_compare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_engine_compare.cpp
  LIBS tessaly_sync_engine)
target_include_directories(bench_sync_engine_compare PRIVATE "${CMAKE_SOURCE_DIR}/tests/sync/engine")
add_dependencies(bench_sync_engine_compare bench_rusage)
