#!/bin/bash
# tests/fleet/check_fleet_faults.sh TOOLS_DIR
#
# check_fleet.sh fails, naming the fault, for a copy of the fleet kit with:
# an Intune script whose `if (` is not closed; an Intune script saved with a
# byte-order mark; a playbook task with an option its module does not take
# at the play level (a broken indentation).
set -euo pipefail
tools=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect_failure NAME TEXT: check_fleet.sh on $work/NAME fails and says TEXT.
expect_failure() {
    local said
    if said=$("$root/tests/fleet/check_fleet.sh" "$tools" "$work/$1" 2>&1); then
        echo "FAIL: $1: the check passed"
        failures=$((failures + 1))
    elif ! grep -qF "$2" <<<"$said"; then
        echo "FAIL: $1: the check failed without saying \"$2\":"
        echo "$said"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}
copy() { mkdir -p "$work/$1" && cp -r "$root/fleet" "$work/$1/"; }

copy unbalanced
sed -i '0,/^if (\$LASTEXITCODE -eq 0) {/s//if ($LASTEXITCODE -eq 0 {/' "$work/unbalanced/fleet/intune/detect-updates-off.ps1"
expect_failure unbalanced "FAIL: $work/unbalanced/fleet/intune/detect-updates-off.ps1:"

copy bom
printf '\xef\xbb\xbf' | cat - "$root/fleet/intune/remediate-updates-on.ps1" >"$work/bom/fleet/intune/remediate-updates-on.ps1"
expect_failure bom "remediate-updates-on.ps1 is not plain ASCII"

copy playbook
sed -i 's/^      register: kestrava_change$/    register: kestrava_change/' "$work/playbook/fleet/ansible/kestrava.yml"
expect_failure playbook "kestrava.yml fails ansible-playbook --syntax-check"

[ "$failures" -eq 0 ] || exit 1
echo "fleet kit check: each planted fault is caught"
