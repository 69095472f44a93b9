tessaly_bench(bench_grid_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_model.cpp
  LIBS tessaly_data)
add_dependencies(bench_grid_model bench_rusage)
