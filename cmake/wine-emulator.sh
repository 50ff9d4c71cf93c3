#!/bin/bash
# CTest's cross-compiling emulator: runs a Windows test program under wine64
# in the prefix prepared by tests/wine-session.sh; an i686 test program
# (KESTRAVA_NEEDS_I386 set) under wine32's loader in the same prefix.
#
# Wine now and then fails to start a program at all (on a loaded machine:
# the loader or the server connection failing, CreateProcess's
# ERROR_INTERNAL_ERROR). Such a start is told apart from a test that ran
# and failed by what the program wrote: every test program is a GoogleTest
# program, whose main() writes its banner ("Running main() from ...") to
# standard output before anything else. A run that ends non-zero without
# that banner never reached the program's main(): it is started once more,
# saying so with Wine's own words, and named in the file
# KESTRAVA_WINE_START_RETRIES (./dev test prints that list at its end). A
# program that ran and failed is never started again.
if [ -z "$KESTRAVA_WINE_SESSION" ] || [ -z "$WINEPREFIX" ]; then
    echo "wine-emulator: run the Windows tests through tests/wine-session.sh (or ./dev test)" >&2
    exit 2
fi
# A test of the shipped 32-bit programs (KESTRAVA_PROGRAMS_DIR names them),
# an i686 test program (KESTRAVA_NEEDS_I386) or a test that starts one
# (KESTRAVA_I686_PROGRAM names it) is skipped, with the reason, where the
# session found that this machine cannot run 32-bit programs.
if [ -n "${KESTRAVA_PROGRAMS_DIR:-}${KESTRAVA_NEEDS_I386:-}${KESTRAVA_I686_PROGRAM:-}" ] && [ -n "${KESTRAVA_I386_UNAVAILABLE:-}" ]; then
    echo "skipped: this machine cannot run the shipped 32-bit programs: $KESTRAVA_I386_UNAVAILABLE"
    exit 77
fi
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
loader=/usr/lib/wine/wine64
[ -n "${KESTRAVA_NEEDS_I386:-}" ] && loader=/usr/lib/wine/wine
# A failed start cannot be had from Wine on demand: the emulator's own test
# (tests/devtools) names a stand-in loader here.
loader=${KESTRAVA_TEST_WINE_LOADER:-$loader}

banner="Running main() from "
out=$(mktemp "${TMPDIR:-/tmp}/wine-emulator.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/wine-emulator.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT

# run: the program once, its output passed on as it comes and kept.
run() {
    : >"$out"
    : >"$err"
    "$loader" "$@" 2> >(tee "$err" >&2) | tee "$out"
    local status=${PIPESTATUS[0]}
    # The error stream's copy is complete once its tee has ended.
    wait
    return "$status"
}

run "$@"
status=$?
if [ "$status" -eq 0 ] || grep -qF "$banner" "$out"; then
    exit "$status"
fi
said=$(tr -d '\r' <"$err" | tr '\n' ' ' | sed 's/ *$//' | cut -c1-400)
message="Wine did not start $(basename "$1") (exit $status, the program's main() never ran): ${said:-Wine said nothing}"
echo "wine-emulator: $message; starting it once more" >&2
if [ -n "${KESTRAVA_WINE_START_RETRIES:-}" ]; then
    echo "$(basename "$1") ${*:2}: $message" >>"$KESTRAVA_WINE_START_RETRIES"
fi
run "$@"
exit $?
