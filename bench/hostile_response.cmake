# bench_hostile_response: peak memory of the maintenance tool's check against an in-process TLS
# server whose one response is 16 MiB of "()" pairs or of one-letter words, and against the largest
# real response the limits let through (a SEARCH of a million UIDs).
add_executable(bench_hostile_response ${CMAKE_SOURCE_DIR}/bench/hostile_response.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TrickleServer.cpp)
target_include_directories(bench_hostile_response PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_hostile_response PRIVATE LORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_hostile_response PRIVATE Qt6::Core OpenSSL::SSL)
add_dependencies(bench_hostile_response lorvu-mail-tool)
