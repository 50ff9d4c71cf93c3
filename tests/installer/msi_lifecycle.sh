#!/bin/bash
# tests/installer/msi_lifecycle.sh STEP STATE_DIR PACKAGE ARCHIVE HELP_LINK PROBE
#
# The installer package under Wine's own msiexec, in a Wine prefix of its
# own (STATE_DIR/prefix, made fresh by the first step), one step per CTest
# test, in this order:
#   fresh-prefix   a new prefix; the Automatic Updates policy and the Windows
#                  Update service set as an administrator might have left
#                  them, and recorded
#   install-older  a package of an older version installs silently; it is
#                  made here from ARCHIVE's files, each with a marker added,
#                  so that no file of it equals the newer one's
#   upgrade        PACKAGE replaces it: the archive's files (none of the
#                  older package's left) in
#                  Program Files (x86)\Kestrava, the shortcut, one Apps &
#                  features entry (the new one), the event source
#   run-installed  the installed kestravac.exe reads the status (exit 77,
#                  skipped, where this machine cannot run 32-bit programs)
#   reinstall      PACKAGE once more: exit 0 and nothing changes
#   downgrade      the older package refuses, says why, changes nothing
#   guard-feature  PACKAGE with ADDLOCAL=Guard: KestravaGuard.exe installed
#                  and its service registered by the package's service
#                  tables and running; the Windows Update service set back
#                  to demand start is put back to disabled by it (exit 77,
#                  skipped, where this machine cannot run the 32-bit guard,
#                  which Windows Installer starts)
#   uninstall      no file, shortcut, entry, event source or service left
#                  (the guard's removal checked where guard-feature
#                  installed it, said unchecked where it was skipped, a
#                  failure where it did not run)
#   cleanup        the prefix's wineserver stopped, the prefix removed
# and, in a prefix of its own, after fresh-prefix:
#   open-folder    PACKAGE with ADDLOCAL=Guard into C:\Tools\Kestrava, made
#                  first with write for Everyone (as a folder under C:\
#                  inherits Modify for Authenticated Users): the folder
#                  locked and the guard running, or, where msiexec does not
#                  apply the lock (Wine's), the guard refusing to start and
#                  the install rolled back, while the same install into the
#                  folder made without that write succeeds (exit 77 where
#                  the 32-bit guard cannot run)
# PROBE is tests/installer/installer_probe.cpp's program (x86_64).
# After every step, the policy and the service are what fresh-prefix left.
# Runs inside tests/wine-session.sh (the session's own prefix is not
# touched); each step runs on an X display of its own
# (tests/private-display.sh) and ends with its prefix's wineserver stopped,
# so that nothing of it outlives that display.
set -euo pipefail
step=$1 state=$2 package=$3 archive=$4 help_link=$5 probe=${6:-}
root=$(cd "$(dirname "$0")/../.." && pwd)

export WINEPREFIX=$state/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files (x86)/Kestrava"
policy_key='HKLM\SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate\AU'
service_key='HKLM\SYSTEM\CurrentControlSet\Services\wuauserv'
event_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrava'
guard_key='HKLM\SYSTEM\CurrentControlSet\Services\KestravaGuard'
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
older_version=0.1
# The release build whose program list holds the installer-only programs.
programs=$root/build/win32-release/release-programs.txt
installer_only=$root/build/win32-release/release-installer-only.txt

source "$root/tests/private-display.sh"
private_display_start
trap '[ ! -d "$WINEPREFIX" ] || "$WINESERVER" -k 2>/dev/null || true; private_display_stop' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
    [ "$failures" -eq 0 ] || { echo "$step: $failures failure(s)"; exit 1; }
    echo "$step: passed"
}

if [ "$step" != fresh-prefix ] && [ "$step" != cleanup ] && [ ! -f "$state/machine-before.txt" ]; then
    echo "no prefix: the step fresh-prefix runs first"
    exit 1
fi
for file in "$package" "$archive"; do
    [ -f "$file" ] || { echo "$file is missing: ./dev package writes it"; exit 1; }
done

# reg.exe's query through Wine: its output, and its exit code (1 with its
# own "reg: Unable to find ..." for a key or value that is not there). A run
# that gives neither was a start that Wine itself failed (it happens now and
# then on a loaded machine): it is said, and made once more.
reg_query() {
    local out status=0 said attempt
    for attempt in 1 2; do
        said=$(mktemp)
        if out=$("$WINE" reg query "$@" 2>"$said"); then status=0; else status=$?; fi
        if [ "$status" -eq 0 ] || grep -q '^reg: ' "$said"; then
            rm -f "$said"
            [ -z "$out" ] || printf '%s\n' "$out" | tr -d '\r'
            return "$status"
        fi
        echo "reg_query: Wine did not run reg query $* (exit $status: $(tr -d '\r' <"$said" | tr '\n' ' ' | cut -c1-200)); attempt $attempt of 2" >&2
        rm -f "$said"
    done
    return "$status"
}
run_probe() { "$WINE" "$probe" "$@" 2>&1 | tr -d '\r'; }

# Waits up to SECONDS for COMMAND... to succeed: for a change that another
# process (the guard, the service manager) must make.
wait_until() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}
guard_running() { [ "$(run_probe status KestravaGuard)" = "state 4 exit 0 specific 0" ]; }
service_disabled() { reg_query "$service_key" /v Start | grep -q 'Start *REG_DWORD *0x4$'; }

# Whether a DACL (SDDL) lets Everyone, Users or Authenticated Users write,
# delete, change the permissions or take ownership.
others_may_change() {
    python3 - "$1" <<'PY'
import re, sys
rights = {"FA": 0x1F01FF, "FW": 0x120116, "GA": 0x10000000, "GW": 0x40000000, "WD": 0x40000, "WO": 0x80000,
          "SD": 0x10000, "DC": 0x40, "CC": 0x1, "LC": 0x4, "WP": 0x20}
changing = 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000
for kind, flags, mask, trustee in re.findall(r"\((A|D);([^;]*);([^;]*);[^;]*;[^;]*;([^)]*)\)", sys.argv[1]):
    value = int(mask, 16) if mask.startswith("0x") else sum(rights.get(mask[i:i + 2], 0) for i in range(0, len(mask), 2))
    if kind == "A" and "IO" not in flags and trustee in ("WD", "BU", "AU") and value & changing:
        sys.exit(0)
sys.exit(1)
PY
}

# What no install or uninstall may change: the policy and the service.
machine_state() {
    echo "policy:"; reg_query "$policy_key" /reg:64 || echo "(no policy key)"
    echo "service start:"; reg_query "$service_key" /v Start || echo "(no service)"
}

# What a package leaves on the machine: files with their hashes and times,
# the shortcut, the Apps & features entries of Kestrava, the event source.
installed_state() {
    echo "folder:"
    if [ -d "$folder" ]; then
        (cd "$folder" && find . -printf '%P %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort -k2)
    fi
    # A shortcut by its bytes: Wine's msiexec writes it anew, with the same
    # bytes, on every install of the package, even when nothing changes.
    echo "shortcuts:"
    (cd "$drive_c" && find . -iname 'Kestrava*.lnk' -exec sha256sum {} + | sort -k2)
    echo "entries:"
    local view
    for view in /reg:32 /reg:64; do
        reg_query "$uninstall_key" /s "$view" | awk -v view="$view" '
            /^HKEY/ { key = $0; next }
            /DisplayName +REG_SZ +Kestrava$/ { print view, key }'
    done
    echo "event source:"
    local source
    if source=$(reg_query "$event_key"); then echo "$source"; else echo "(none)"; fi
}

# Apps & features: the value of NAME in the Kestrava entry (32-bit view).
entry_value() {
    local key
    key=$(installed_state | sed -n 's#^/reg:32 ##p' | head -n1)
    [ -n "$key" ] || return 1
    reg_query "$key" /v "$1" /reg:32 | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

# msiexec with a verbose log; prints its exit code. Its code reaches this
# shell only as the low byte of a process status (1603 would come out as
# 67), so a batch file inside Wine reads it whole from ERRORLEVEL.
msiexec() {
    local log=$1; shift
    local batch=$state/msiexec.cmd
    printf '@start /wait msiexec %%*\r\n@echo msiexec-exit=%%ERRORLEVEL%%\r\n' >"$batch"
    "$WINE" cmd /c "$(winepath_of "$batch")" "$@" /qn /l*v "$(winepath_of "$log")" 2>/dev/null |
        tr -d '\r' | sed -n 's/^msiexec-exit=//p' || true
    wait_for_whole_log "$log"
}
# Wine's msiexec can hand back its exit code before the end of its log is
# written (seen on a loaded machine: the property dump that ends a refused
# downgrade's log was there only later). A step reads the log once every
# INSTALL action it began has ended; bounded, and a log that never ends is
# said so, the step's own check then failing on what is missing.
wait_for_whole_log() {
    local log=$1 started ended
    for _ in $(seq 1 150); do
        started=$(tr -d '\0\r' <"$log" 2>/dev/null | grep -c '^Action start [0-9:]*: INSTALL\.$' || true)
        ended=$(tr -d '\0\r' <"$log" 2>/dev/null | grep -c '^Action ended [0-9:]*: INSTALL\. ' || true)
        [ "$started" -gt 0 ] && [ "$started" = "$ended" ] && return 0
        sleep 0.2
    done
    echo "msiexec's log $log did not end its INSTALL actions within 30 s" >&2
}
winepath_of() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# The older version's archive: ARCHIVE's files, each with a marker line at
# its end (after a program's last section, where Windows reads nothing), so
# that every file differs from the newer package's and an upgrade that left
# one in place shows.
older_archive=$state/Kestrava-$older_version-win32.zip
older_package() {
    local older=$state/Kestrava-$older_version-x86.msi
    if [ ! -f "$older" ]; then
        python3 - "$archive" "$older_archive" "$older_version" <<'PY'
import sys, zipfile
source, target, version = sys.argv[1:]
with zipfile.ZipFile(source) as new, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as old:
    for info in new.infolist():
        data = new.read(info)
        if info.filename != "SHA256SUMS.txt":
            data += f"\r\nKestrava {version} (older package of the installer test)\r\n".encode()
        old.writestr(info, data)
PY
        python3 "$root/release/make_msi.py" --archive "$older_archive" --programs "$programs" \
            --installer-only "$installer_only" --wxs "$root/release/Kestrava.wxs" \
            --icon "$root/res/pictures/kestrava.ico" --version "$older_version" \
            --help-link "$help_link" --date 946684800 --output "$older" >/dev/null
    fi
    echo "$older"
}

check_machine_unchanged() {
    if ! machine_state | diff "$state/machine-before.txt" - >"$state/machine.diff"; then
        fail "the policy or the service changed:"
        cat "$state/machine.diff"
    fi
}

from_archive() {
    python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' "$1" "$2"
}

# check_installed_files ARCHIVE [OTHER_ARCHIVE]: the installed files are
# ARCHIVE's, byte for byte (and so none is OTHER_ARCHIVE's, which must
# differ in every file for that to mean anything).
check_installed_files() {
    local name expected=$1 other=${2:-}
    for name in Kestrava.exe kestravac.exe LICENSE.txt THIRD-PARTY-NOTICES.txt README.txt ADMIN-GUIDE.txt \
        fleet/README.md fleet/intune/detect-updates-off.ps1 fleet/intune/remediate-updates-off.ps1 \
        fleet/intune/detect-updates-on.ps1 fleet/intune/remediate-updates-on.ps1 fleet/intune/detect-deferral.ps1 \
        fleet/intune/remediate-deferral.ps1 fleet/intune/detect-pause.ps1 fleet/intune/remediate-pause.ps1 \
        fleet/ansible/kestrava.yml fleet/schemas/kestravac-status.schema.json \
        fleet/schemas/kestravac-history.schema.json; do
        if [ -n "$other" ] && cmp -s <(from_archive "$expected" "$name") <(from_archive "$other" "$name"); then
            fail "$name is the same in both packages: the test could not tell them apart"
        elif [ ! -f "$folder/$name" ]; then
            fail "$name is not in Program Files (x86)\\Kestrava"
        elif [ -n "$other" ] && cmp -s "$folder/$name" <(from_archive "$other" "$name"); then
            fail "$name is still the older package's: the upgrade did not replace it"
        elif ! cmp -s "$folder/$name" <(from_archive "$expected" "$name"); then
            fail "$name differs from $(basename "$expected")'s"
        fi
    done
    [ ! -e "$drive_c/Program Files/Kestrava" ] || fail "a Kestrava folder in the 64-bit Program Files"
}

case $step in
fresh-prefix)
    [ -d "$WINEPREFIX" ] && { "$WINESERVER" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
    rm -rf "$state"
    mkdir -p "$state"
    "$root/tests/wine-prefix.sh"
    # Updates switched off, as Kestrava's "Disable" leaves them.
    for value in NoAutoUpdate AUOptions NoAutoRebootWithLoggedOnUsers; do
        "$WINE" reg add "$policy_key" /v "$value" /t REG_DWORD /d 1 /f /reg:64 >/dev/null 2>&1
    done
    "$WINE" reg add "$service_key" /v Start /t REG_DWORD /d 4 /f >/dev/null 2>&1
    machine_state >"$state/machine-before.txt"
    grep -q 'NoAutoUpdate.*0x1' "$state/machine-before.txt" || fail "the policy could not be set"
    grep -q 'Start.*0x4' "$state/machine-before.txt" || fail "the service could not be disabled"
    installed_state | grep -q '^/reg:' && fail "a new prefix already lists Kestrava"
    cat "$state/machine-before.txt"
    ;;

install-older)
    older=$(older_package)
    code=$(msiexec "$state/install-older.log" /i "$(winepath_of "$older")")
    [ "$code" = 0 ] || fail "msiexec /i of version $older_version exited $code"
    [ "$(entry_value DisplayVersion)" = "$older_version" ] || fail "Apps & features does not show version $older_version"
    check_installed_files "$older_archive" "$archive"
    check_machine_unchanged
    ;;

upgrade)
    version=$(basename "$archive" -win32.zip)
    version=${version#Kestrava-}
    code=$(msiexec "$state/upgrade.log" /i "$(winepath_of "$package")")
    [ "$code" = 0 ] || fail "msiexec /i exited $code"
    installed_state >"$state/installed.txt"
    check_installed_files "$archive" "$older_archive"
    entries=$(grep -c '^/reg:' "$state/installed.txt" || true)
    [ "$entries" = 1 ] || { fail "$entries Apps & features entries of Kestrava (one expected):"; grep '^/reg:' "$state/installed.txt"; }
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "Apps & features shows version '$(entry_value DisplayVersion)', not $version"
    [ "$(entry_value Publisher)" = "Kestrava Software" ] || fail "no publisher in Apps & features"
    [ "$(entry_value HelpLink)" = "$help_link" ] || fail "no help link in Apps & features"
    [ "$(entry_value NoModify)" = 0x1 ] || fail "Apps & features offers to modify"
    [ "$(entry_value NoRepair)" = 0x1 ] || fail "Apps & features offers to repair"
    grep -q 'Start Menu/Programs/Kestrava.lnk$' "$state/installed.txt" || fail "no Start menu shortcut"
    grep -qi 'EventMessageFile *REG_EXPAND_SZ *C:\\Program Files (x86)\\Kestrava\\Kestrava.exe$' "$state/installed.txt" ||
        fail "the event source's message file is not Kestrava.exe as REG_EXPAND_SZ"
    grep -q 'TypesSupported *REG_DWORD *0x7$' "$state/installed.txt" || fail "the event source's TypesSupported is not 7"
    # Without the feature Guard: no guard, no service.
    [ ! -e "$folder/KestravaGuard.exe" ] || fail "KestravaGuard.exe installed without the feature Guard"
    reg_query "$guard_key" >/dev/null && fail "the service KestravaGuard registered without the feature Guard"
    check_machine_unchanged
    cat "$state/installed.txt"
    ;;

run-installed)
    if [ -n "${KESTRAVA_I386_UNAVAILABLE:-}" ]; then
        echo "skipped: this machine cannot run the installed 32-bit kestravac.exe: $KESTRAVA_I386_UNAVAILABLE"
        exit 77
    fi
    set +e
    output=$(/usr/lib/wine/wine "$folder/kestravac.exe" status 2>&1 | tr -d '\r')
    code=$?
    set -e
    echo "$output"
    [ "$code" = 0 ] || fail "the installed kestravac.exe status exited $code"
    grep -q '^Current AutoUpdate Status: DISABLED$' <<<"$output" || fail "the installed kestravac.exe does not read the policy"
    check_machine_unchanged
    ;;

reinstall)
    code=$(msiexec "$state/reinstall.log" /i "$(winepath_of "$package")")
    [ "$code" = 0 ] || fail "a second msiexec /i of the same package exited $code"
    if ! installed_state | diff "$state/installed.txt" - >"$state/reinstall.diff"; then
        fail "a second install of the same package changed:"
        cat "$state/reinstall.diff"
    fi
    check_machine_unchanged
    ;;

downgrade)
    older=$(older_package)
    code=$(msiexec "$state/downgrade.log" /i "$(winepath_of "$older")")
    # 1603: the installation failed (the launch condition that carries the
    # message "A newer version of Kestrava is already installed."; Wine's
    # log does not repeat the message, the table check reads it).
    [ "$code" = 1603 ] || fail "msiexec /i of an older package over a newer one exited '$code', not 1603"
    tr -d '\0' <"$state/downgrade.log" | grep -q "WIX_DOWNGRADE_DETECTED = {" ||
        fail "the log does not show the newer version detected"
    if ! installed_state | diff "$state/installed.txt" - >"$state/downgrade.diff"; then
        fail "the refused downgrade changed:"
        cat "$state/downgrade.diff"
    fi
    check_machine_unchanged
    ;;

guard-feature)
    if [ -n "${KESTRAVA_I386_UNAVAILABLE:-}" ]; then
        echo "skipped: Windows Installer starts the installed 32-bit KestravaGuard.exe, which this machine cannot run: $KESTRAVA_I386_UNAVAILABLE"
        echo "$KESTRAVA_I386_UNAVAILABLE" >"$state/guard-skipped"
        exit 77
    fi
    code=$(msiexec "$state/guard.log" /i "$(winepath_of "$package")" ADDLOCAL=Guard)
    [ "$code" = 0 ] || fail "msiexec /i ADDLOCAL=Guard exited $code"
    [ -f "$folder/KestravaGuard.exe" ] || fail "KestravaGuard.exe is not installed"
    service=$(reg_query "$guard_key") || fail "the service KestravaGuard is not registered"
    echo "$service"
    # Quoted or not: Wine 8's msiexec writes it without quotes.
    grep -Eqi '^ *ImagePath +REG_(EXPAND_)?SZ +"?C:\\Program Files \(x86\)\\Kestrava\\KestravaGuard\.exe"?$' <<<"$service" ||
        fail "its ImagePath is not the installed KestravaGuard.exe"
    grep -q 'Start *REG_DWORD *0x2$' <<<"$service" || fail "it does not start automatically"
    grep -qi 'ObjectName *REG_SZ *LocalSystem$' <<<"$service" || fail "it does not run as LocalSystem"
    # The installed guard at work: the policy turns updates off (fresh-prefix),
    # so the service set back to demand start, as the Medic service does,
    # is put back to disabled, and its own record says so.
    if ! wait_until 20 guard_running; then
        fail "the installed guard is not running: $(run_probe status KestravaGuard)"
    else
        run_probe start-type wuauserv 3 || fail "the Windows Update service could not be set to demand start"
        wait_until 30 service_disabled || fail "the installed guard did not put the service back to disabled"
        reg_query "$guard_key\Parameters" /v PutBackCount | grep -q 'PutBackCount *REG_DWORD *0x1$' ||
            fail "the guard's record does not show its one put-back: $(reg_query "$guard_key\Parameters")"
    fi
    check_machine_unchanged
    [ "$failures" -eq 0 ] && touch "$state/guard-installed"
    ;;

uninstall)
    code=$(msiexec "$state/uninstall.log" /x "$(winepath_of "$package")")
    [ "$code" = 0 ] || fail "msiexec /x exited $code"
    left=$(installed_state)
    expected=$'folder:\nshortcuts:\nentries:\nevent source:\n(none)'
    [ "$left" = "$expected" ] || { fail "the uninstall left something behind:"; echo "$left"; }
    [ ! -e "$folder" ] || fail "the folder Program Files (x86)\\Kestrava is still there"
    reg_query "$guard_key" >/dev/null && fail "the service KestravaGuard (or its key) is still there"
    if [ -f "$state/guard-installed" ]; then
        echo "the guard installed by guard-feature: its program, service and state are gone"
    elif [ -f "$state/guard-skipped" ]; then
        echo "not checked: the guard's removal (guard-feature was skipped: $(cat "$state/guard-skipped"))"
    else
        fail "guard-feature did not install the guard, so its removal was not checked"
    fi
    check_machine_unchanged
    ;;

open-folder)
    if [ -n "${KESTRAVA_I386_UNAVAILABLE:-}" ]; then
        echo "skipped: Windows Installer starts the installed 32-bit KestravaGuard.exe, which this machine cannot run: $KESTRAVA_I386_UNAVAILABLE"
        exit 77
    fi
    open=$drive_c/Tools/Kestrava
    open_path='C:\Tools\Kestrava'
    # Wine keeps a file's permissions as its Unix mode: Everyone is the
    # "other" bits.
    mkdir -p "$open" && chmod 0777 "$open"
    before=$(run_probe dacl "$open_path")
    others_may_change "$before" || fail "the folder could not be opened to Everyone: $before"
    code=$(msiexec "$state/open-folder.log" /i "$(winepath_of "$package")" INSTALLFOLDER="$open_path" ADDLOCAL=Guard)
    if [ "$code" = 0 ]; then
        after=$(run_probe dacl "$open_path")
        echo "installed; the folder's DACL: $after"
        others_may_change "$after" && fail "the install left the folder open to others: $after"
        wait_until 20 guard_running || fail "the guard is not running: $(run_probe status KestravaGuard)"
    else
        # msiexec left the folder's permissions as they were, the guard
        # refused to run from it, and StartServices, which waits for the
        # service, failed the install.
        echo "msiexec exited $code: it did not lock the folder (before: $before), so the guard refused to start"
        echo "from it and the install was rolled back; the lock's rows are checked by Installer.Tables"
        reg_query "$guard_key" >/dev/null && fail "the refused install left the service KestravaGuard registered"
        [ ! -e "$open/KestravaGuard.exe" ] || fail "the refused install left KestravaGuard.exe behind"
        # The same install, into the same folder without write for others,
        # as the lock would leave it: it succeeds, so the refusal was the
        # folder's.
        mkdir -p "$open" && chmod 0755 "$open"
        code=$(msiexec "$state/closed-folder.log" /i "$(winepath_of "$package")" INSTALLFOLDER="$open_path" ADDLOCAL=Guard)
        [ "$code" = 0 ] || fail "the install into the folder without write for others exited $code"
        wait_until 20 guard_running || fail "the guard is not running from that folder: $(run_probe status KestravaGuard)"
    fi
    code=$(msiexec "$state/open-folder-uninstall.log" /x "$(winepath_of "$package")")
    [ "$code" = 0 ] || fail "msiexec /x exited $code"
    check_machine_unchanged
    ;;

cleanup)
    if [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    fi
    ;;

*)
    echo "usage: $0 fresh-prefix|install-older|upgrade|run-installed|reinstall|downgrade|guard-feature|uninstall|open-folder|cleanup STATE_DIR PACKAGE ARCHIVE HELP_LINK PROBE" >&2
    exit 2
    ;;
esac
finish
