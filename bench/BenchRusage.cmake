# The launcher every benchmark runs its measured programs through (whole processes, peak
# memory from their own resource usage). Plain C++: no Qt, so its own size stays small.
add_executable(bench_rusage ${CMAKE_CURRENT_LIST_DIR}/bench_rusage.cpp)
