# DDL parser throughput and memory: parses a generated 50 MB script of CREATE TABLE statements,
# each measurement a whole process.
tessaly_bench(parser_throughput SOURCES ${CMAKE_CURRENT_LIST_DIR}/parser_throughput.cpp LIBS tessaly_sync_engine)
add_dependencies(parser_throughput bench_rusage)

# DDL parser fuzzing. With clang (configure with -DCMAKE_CXX_COMPILER=clang++ and
# -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined) this is a libFuzzer target;
# run it for a bounded time: parser_fuzz -max_total_time=300 <corpus folder>.
# With another compiler it is a plain program that mutates the given scripts at random for a
# bounded time (parser_fuzz <seconds> <script>...).
add_executable(parser_fuzz ${CMAKE_CURRENT_LIST_DIR}/parser_fuzz.cpp)
target_include_directories(parser_fuzz PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(parser_fuzz PRIVATE tessaly_sync_engine)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_definitions(parser_fuzz PRIVATE TESSALY_LIBFUZZER=1)
  target_compile_options(parser_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(parser_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
