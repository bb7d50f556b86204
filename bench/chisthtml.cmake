# bench_chisthtml: ChistHtml's time on 1, 2 and 4 MB texts of the shapes that matter.
add_executable(bench_chisthtml ${CMAKE_SOURCE_DIR}/bench/chisthtml.cpp)
target_link_libraries(bench_chisthtml PRIVATE lorvu_mail)
