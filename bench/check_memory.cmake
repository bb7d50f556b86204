# bench_check_memory: resident memory of the maintenance tool's repeated check (--repeat) against a
# hostile server in process that lists a million unseen letters and hands out 30,000 headers a check.
add_executable(bench_check_memory ${CMAKE_SOURCE_DIR}/bench/check_memory.cpp)
target_include_directories(bench_check_memory PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_check_memory PRIVATE LORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_check_memory PRIVATE lorvu_mail OpenSSL::SSL)
add_dependencies(bench_check_memory lorvu-mail-tool)
