#!/bin/sh
# CTest's cross-compiling emulator: runs a Windows test program under wine64
# in the prefix prepared by tests/wine-session.sh.
if [ -z "$KESTRAVA_WINE_SESSION" ] || [ -z "$WINEPREFIX" ]; then
    echo "wine-emulator: run the Windows tests through tests/wine-session.sh (or ./dev test)" >&2
    exit 2
fi
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
exec /usr/lib/wine/wine64 "$@"
