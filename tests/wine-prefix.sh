#!/bin/bash
# Makes the Wine prefix in $WINEPREFIX ready, the one way every prefix of
# the project is made (tests/wine-session.sh, ./dev run, the installer
# test's own prefix):
#   tests/wine-prefix.sh
# - created when it is new (wineboot -i), with the caller's WINEARCH;
# - Wine's automatic debugger switched off, in the 64-bit and the 32-bit
#   registry view (32-bit programs read Wow6432Node), so that a program that
#   crashes ends at once with its exception code as its exit code (an
#   access violation: 0xC0000005). Left on, winedbg --auto holds the crashed
#   process until someone ends it: a test waited for its time-out (300 s).
#   An empty Debugger is a debugger that cannot start; Auto stays 1, since
#   with 0 Wine first asks in a message box;
# - settled (wineserver -w) before anything runs in it.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX names the prefix}"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE" wineboot -i >/dev/null 2>&1
fi
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
for view in 64 32; do
    if ! { "$WINE" reg add "$aedebug" /v Debugger /d "" /f /reg:$view &&
           "$WINE" reg add "$aedebug" /v Auto /d 1 /f /reg:$view; } >/dev/null 2>&1; then
        echo "wine-prefix: could not switch off the automatic debugger in $WINEPREFIX ($view-bit view)" >&2
        exit 1
    fi
done
"$WINESERVER" -w
