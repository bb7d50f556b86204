# What the disk probe costs at start-up: every method on this machine's disks, and the port probe's
# bounded waits on a system without ports. Run by hand: build/bin/bench_diskprobe
add_executable(bench_diskprobe ${CMAKE_CURRENT_LIST_DIR}/bench_diskprobe.cpp)
target_link_libraries(bench_diskprobe PRIVATE lorvu_protection)
