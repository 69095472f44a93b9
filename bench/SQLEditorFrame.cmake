# The SQL editor frame on a big script: loading, analysis, typing, word marking.
tessaly_bench(sql_editor_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_editor_frame_bench.cpp LIBS tessaly_editor)
