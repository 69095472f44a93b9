if(TARGET tessaly_formatter)
  tessaly_bench(bench_formatter_core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatterCoreBench.cpp
    LIBS tessaly_formatter)
endif()
