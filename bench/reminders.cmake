add_executable(bench_reminders ${CMAKE_CURRENT_LIST_DIR}/bench_reminders.cpp)
target_link_libraries(bench_reminders PRIVATE lorvu_reminders lorvu_settings)
target_include_directories(bench_reminders PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
