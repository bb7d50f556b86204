# bench_heavy_letters: CPU time and peak memory of the maintenance tool's check with texts on a
# private Dovecot holding heavy letters (2 MB of style blocks; 100 letters of 1 MB).
add_executable(bench_heavy_letters ${CMAKE_SOURCE_DIR}/bench/heavy_letters.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/DovecotServer.cpp)
target_include_directories(bench_heavy_letters PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_heavy_letters PRIVATE LORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_heavy_letters PRIVATE Qt6::Core)
add_dependencies(bench_heavy_letters lorvu-mail-tool)
