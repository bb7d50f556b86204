# LZSS throughput: 1 MiB of mixed text at level 4, both ways. Run by hand: build/bin/bench_lzss
add_executable(bench_lzss ${CMAKE_CURRENT_LIST_DIR}/lzss_bench.cpp)
target_link_libraries(bench_lzss PRIVATE lorvu_core)
