#!/bin/bash
# Runs a command inside a fresh Wine test environment and tears it down:
#   tests/wine-session.sh <prefix-dir> <command> [args...]
# - a new prefix in <prefix-dir> (tests/wine-prefix.sh: wineboot -i, the
#   automatic debugger off, so that a crash ends the program at once, then
#   wineserver -w so that it is settled before anything is listed or run),
#   WINEDEBUG=-all, with the dialog fonts of Windows (tests/wine-dialog-fonts.sh);
# - the Windows Update service "wuauserv" checked (created when missing);
# - Wine's desktop process started with its output going nowhere;
# - a private Xvfb display (-displayfd), exported as DISPLAY;
# - KESTRAVA_I386_UNAVAILABLE set to the reason when this machine cannot run
#   32-bit programs (tests/i386-probe.sh);
# - at the end, this prefix's wineserver and this Xvfb stopped by their ids.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <prefix-dir> <command> [args...]" >&2
    exit 2
fi
prefix=$(realpath -m "$1"); shift

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

xvfb_pid=
display_file=$(mktemp)
cleanup() {
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" "$WINESERVER" -k 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$display_file"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Private X server; it writes the display number it chose to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "wine-session: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export KESTRAVA_WINE_SESSION=1
# Whether the shipped 32-bit programs can run here; cmake/wine-emulator.sh
# skips their tests with this reason when they cannot.
if reason=$("$(dirname "$0")/i386-probe.sh"); then
    unset KESTRAVA_I386_UNAVAILABLE
else
    export KESTRAVA_I386_UNAVAILABLE="$reason"
    echo "wine-session: 32-bit tests will be skipped: $reason" >&2
fi
"$(dirname "$0")/wine-prefix.sh"
# Xvfb has no window manager: let Wine place top-level windows itself rather
# than wait (seconds per window) for a manager to map and withdraw them.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$(dirname "$0")/wine-dialog-fonts.sh"
"$WINESERVER" -w

if ! "$WINE" reg query 'HKLM\System\CurrentControlSet\Services\wuauserv' >/dev/null 2>&1; then
    echo "wine-session: creating the missing wuauserv service" >&2
    "$WINE" sc create wuauserv binPath= 'C:\windows\system32\svchost.exe -k netsvcs' start= demand >/dev/null 2>&1
    "$WINESERVER" -w
fi

# Keep one Windows process alive for the whole session: otherwise Wine stops
# its system processes after each test program and starts them again for the
# next, and those inherit CTest's output pipe (seconds lost per test).
mkfifo "$prefix/keepalive.fifo"
"$WINE" cmd /c pause <"$prefix/keepalive.fifo" >/dev/null 2>&1 &
exec 9>"$prefix/keepalive.fifo"
# Start Wine's desktop process (explorer.exe /desktop) now, its output going
# nowhere: the first program to make a window starts it otherwise, and it
# inherits that program's standard output and error, a test's pipe to CTest,
# which then waits for its time-out though the test has ended.
"$WINE" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1

set +e
"$@"
status=$?
set -e
exit $status
