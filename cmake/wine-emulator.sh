#!/bin/sh
# CTest's cross-compiling emulator: runs a Windows test program under wine64
# in the prefix prepared by tests/wine-session.sh; an i686 test program
# (KESTRAVA_NEEDS_I386 set) under wine32's loader in the same prefix.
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
if [ -n "${KESTRAVA_NEEDS_I386:-}" ]; then
    exec /usr/lib/wine/wine "$@"
fi
exec /usr/lib/wine/wine64 "$@"
