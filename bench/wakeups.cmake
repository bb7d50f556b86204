# bench_wakeups: the real program's wake-ups with nothing to do (window shown, hidden in the tray),
# its private memory, and five accounts idling by IDLE against the same five polled every minute
# (bytes per hour, wake-ups). Needs Xvfb, openbox, trayer and Dovecot; runs for about 15 minutes:
#   cmake --build build --target bench_wakeups
add_custom_target(bench_wakeups
    COMMAND bash ${CMAKE_SOURCE_DIR}/bench/wakeups.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR}/tests/support
    DEPENDS lorvu-mail lorvu-mail-tool USES_TERMINAL VERBATIM)
