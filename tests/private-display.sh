# Sourced by a test script that makes a Wine prefix of its own (the
# installer's, the guard's): that prefix's processes get an X display of
# their own, so that nothing of theirs (a window, its focus, a grab) meets
# the windows of the tests on the session's display, whose pointer, focus
# and mouse capture they rely on.
#   source tests/private-display.sh
#   private_display_start    a new Xvfb, exported as DISPLAY
#   private_display_stop     that Xvfb stopped (stop the prefix's wineserver first)
private_display_pid=

private_display_start() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
    private_display_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$display_file" ]; then
        rm -f "$display_file"
        echo "private-display: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$display_file")"
    rm -f "$display_file"
}

private_display_stop() {
    [ -n "$private_display_pid" ] || return 0
    kill "$private_display_pid" 2>/dev/null || true
    wait "$private_display_pid" 2>/dev/null || true
    private_display_pid=
}
