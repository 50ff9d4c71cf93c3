#!/bin/sh
# CTest's cross-compiling emulator: runs a Windows test program under wine64
# in the prefix prepared by tests/wine-session.sh.
if [ -z "$KESTRAVA_WINE_SESSION" ] || [ -z "$WINEPREFIX" ]; then
    echo "wine-emulator: run the Windows tests through tests/wine-session.sh (or ./dev test)" >&2
    exit 2
fi
# A test of the shipped 32-bit programs (KESTRAVA_PROGRAMS_DIR names them,
# or KESTRAVA_NEEDS_I386 is set) is skipped, with the reason, where the
# session found that this machine cannot run 32-bit programs.
if [ -n "${KESTRAVA_PROGRAMS_DIR:-}${KESTRAVA_NEEDS_I386:-}" ] && [ -n "${KESTRAVA_I386_UNAVAILABLE:-}" ]; then
    echo "skipped: the 32-bit suite needs 32-bit programs to run here, but $KESTRAVA_I386_UNAVAILABLE"
    exit 77
fi
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
exec /usr/lib/wine/wine64 "$@"
