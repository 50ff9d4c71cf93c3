#!/bin/bash
# tests/guard/guard_prefix.sh STATE_DIR TEST_PROGRAM GUARD_PROGRAM KESTRAVAC_PROGRAM
#
# Runs the guard's service tests (guard_service_test.cpp) in a Wine prefix
# of its own (STATE_DIR/prefix, made fresh): its first process is started
# with the event-log debug channels on and its stderr in STATE_DIR/trace.log,
# so that the service manager, and the guard it starts, inherit both (Wine
# keeps no event log; tests/e2e/event_trace.h reads those lines). The guard
# is copied to a folder with a space in its name, as Program Files has. The
# prefix runs on an X display of its own (tests/private-display.sh). At the
# end the prefix's wineserver is stopped, the prefix removed and that
# display stopped.
set -euo pipefail
state=$1 test_program=$2 guard_program=$3 kestravac_program=$4

export WINEPREFIX=$state/prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

rm -rf "$state"
mkdir -p "$state"
keepalive=$state/keepalive.fifo
mkfifo "$keepalive"
source "$(dirname "$0")/../private-display.sh"
cleanup() {
    exec 7>&- 2>/dev/null || true
    "$WINESERVER" -k 2>/dev/null || true
    rm -rf "$state/prefix"
    private_display_stop
}
trap cleanup EXIT
private_display_start

# The prefix's first process: it boots the prefix, which starts the service
# manager with this environment and this stderr.
WINEDEBUG=fixme+advapi,+eventlog "$WINE" cmd /c pause <"$keepalive" >/dev/null 2>"$state/trace.log" &
exec 7>"$keepalive"
export WINEDEBUG=-all
# Booted once the registry answers (a program started while the prefix
# boots waits for the boot to finish).
for _ in $(seq 1 300); do
    if [ -f "$WINEPREFIX/system.reg" ] &&
        "$WINE" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\wuauserv' >/dev/null 2>&1; then
        break
    fi
    sleep 0.2
done
"$WINE" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\wuauserv' >/dev/null 2>&1 || {
    echo "the prefix did not boot, or it has no wuauserv service"; exit 1; }

folder="$WINEPREFIX/drive_c/Program Files/Kestrava Guard Test"
mkdir -p "$folder"
cp "$guard_program" "$folder/KestravaGuard.exe"
cp "$kestravac_program" "$folder/kestravac.exe"
export KESTRAVA_GUARD_PROGRAM='C:\Program Files\Kestrava Guard Test\KestravaGuard.exe'
export KESTRAVA_KESTRAVAC='C:\Program Files\Kestrava Guard Test\kestravac.exe'
KESTRAVA_GUARD_TRACE=$("$WINE" winepath -w "$state/trace.log" | tr -d '\r')
export KESTRAVA_GUARD_TRACE
# The build's guard, which the hardening tests copy where they need it.
KESTRAVA_GUARD_BUILT=$("$WINE" winepath -w "$guard_program" | tr -d '\r')
export KESTRAVA_GUARD_BUILT
# The service tests share one guard and count every event of the prefix, so
# they run first, on their own; then the tests that bring a guard each.
status=0
"$WINE" "$test_program" --gtest_filter='GuardServiceTest.*' || status=1
"$WINE" "$test_program" --gtest_filter='-GuardServiceTest.*' || status=1
exit $status
