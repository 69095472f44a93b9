# The SQL lexer's throughput and the script runner next to the mariadb client.
tessaly_bench(editor_lexer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_lexer_bench.cpp LIBS tessaly_editor)
tessaly_bench(editor_script_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_script_bench.cpp LIBS tessaly_editor tessaly_backup)
add_dependencies(editor_script_bench bench_rusage)
