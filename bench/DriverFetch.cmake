tessaly_bench(bench_driver_fetch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_fetch.cpp
  LIBS tessaly_driver)
add_dependencies(bench_driver_fetch bench_rusage)
