tessaly_bench(bench_dump_roundtrip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dump_roundtrip.cpp
  LIBS tessaly_backup)
add_dependencies(bench_dump_roundtrip bench_rusage)
