#!/bin/bash
# tests/fleet/check_fleet.sh TOOLS_DIR [ROOT]
#
# The fleet kit as shipped (ROOT/fleet, default this checkout's):
#  - each Intune script is ASCII (so UTF-8 without a byte-order mark) and
#    parses as PowerShell (tree-sitter's PowerShell grammar from the npm
#    packages that ./dev installs into TOOLS_DIR: syntax only);
#  - the Ansible playbook passes `ansible-playbook --syntax-check` and
#    `ansible-lint`.
set -euo pipefail
tools=$1
here=$(cd "$(dirname "$0")" && pwd)
root=${2:-$(cd "$here/../.." && pwd)}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scripts=("$root"/fleet/intune/*.ps1)
[ -e "${scripts[0]}" ] || fail "no Intune script in $root/fleet/intune"
for script in "${scripts[@]}"; do
    if LC_ALL=C grep -q '[^[:print:][:space:]]' "$script"; then
        fail "$(basename "$script") is not plain ASCII (a byte-order mark or another character)"
    fi
done
# An ES module finds its packages beside itself: it runs from TOOLS_DIR.
cp "$here/parse_powershell.mjs" "$tools/"
node "$tools/parse_powershell.mjs" "${scripts[@]}" || fail "a script does not parse"

playbook=$root/fleet/ansible/kestrava.yml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[windows]\n' >"$work/inventory.ini"
if ! said=$(ANSIBLE_LOCAL_TEMP=$work ANSIBLE_HOME=$work ansible-playbook --syntax-check -i "$work/inventory.ini" "$playbook" 2>&1); then
    echo "$said"
    fail "$(basename "$playbook") fails ansible-playbook --syntax-check"
fi
if ! said=$(cd "$root" && ANSIBLE_LOCAL_TEMP=$work ANSIBLE_HOME=$work ansible-lint --offline -q "$playbook" 2>&1); then
    echo "$said"
    fail "$(basename "$playbook") fails ansible-lint"
fi
[ "$failures" -eq 0 ] || exit 1
echo "fleet kit: ${#scripts[@]} PowerShell scripts parse; the playbook passes its syntax check and ansible-lint"
