add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE lorvu_ui Qt6::Test)
target_include_directories(bench_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
