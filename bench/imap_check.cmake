# bench_imap_check: one check of a 500-letter mailbox on a private Dovecot, our exchange against the
# original per-letter RFC822 exchange, on loopback and through a relay that adds 50 ms per round trip.
add_executable(bench_imap_check ${CMAKE_SOURCE_DIR}/bench/imap_check.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/DovecotServer.cpp ${CMAKE_SOURCE_DIR}/tests/support/LoopbackProxy.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/LegacyCheck.cpp)
target_include_directories(bench_imap_check PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_imap_check PRIVATE LORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_imap_check PRIVATE lorvu_mail)
