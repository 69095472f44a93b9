# The SQL lexer's throughput and the script runner next to the mariadb client.
tessaly_bench(editor_lexer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_lexer_bench.cpp LIBS tessaly_editor)
tessaly_bench(editor_script_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_script_bench.cpp LIBS tessaly_editor tessaly_backup)
add_dependencies(editor_script_bench bench_rusage)

# Statement splitter fuzzing: every input split whole and read in small chunks must give the
# same statements and come to an end. With clang and -fsanitize=fuzzer-no-link a libFuzzer
# target (script_splitter_fuzz -max_total_time=300 -timeout=10 <corpus folder>); otherwise a
# plain program mutating the given scripts for a bounded time (script_splitter_fuzz <seconds>
# <script>...), ended by an alarm when a split hangs.
add_executable(script_splitter_fuzz ${CMAKE_CURRENT_LIST_DIR}/script_splitter_fuzz.cpp)
target_include_directories(script_splitter_fuzz PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(script_splitter_fuzz PRIVATE tessaly_editor)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_definitions(script_splitter_fuzz PRIVATE TESSALY_LIBFUZZER=1)
  target_compile_options(script_splitter_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(script_splitter_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
