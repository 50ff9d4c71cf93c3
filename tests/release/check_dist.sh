#!/bin/bash
# tests/release/check_dist.sh DIST VERSION [--signed]
#
# What ./dev package leaves in DIST: the archive, the installer package and
# the bill of materials of VERSION (with --signed also the bill's detached
# signature), and SHA256SUMS.txt naming exactly those files with their
# hashes, each of which matches; beside them the package's facts
# (Kestrava-VERSION.msi.txt) and the three winget manifests (winget/).
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --signed ]; }; then
    echo "usage: $0 DIST VERSION [--signed]" >&2
    exit 2
fi
dist=$1 version=$2
expected=("Kestrava-$version-win32.zip" "Kestrava-$version-x86.msi" "Kestrava-$version.cdx.json")
[ $# -eq 3 ] && expected+=("Kestrava-$version.cdx.json.p7s")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for name in "${expected[@]}" SHA256SUMS.txt "Kestrava-$version.msi.txt" winget/Kestrava.Kestrava.yaml \
    winget/Kestrava.Kestrava.installer.yaml winget/Kestrava.Kestrava.locale.en-US.yaml; do
    [ -s "$dist/$name" ] || fail "$dist/$name is missing or empty"
done
if [ -f "$dist/SHA256SUMS.txt" ]; then
    listed=$(sed 's/^[0-9a-f]\{64\} \*//' "$dist/SHA256SUMS.txt" | sort)
    wanted=$(printf '%s\n' "${expected[@]}" | sort)
    [ "$listed" = "$wanted" ] || fail "SHA256SUMS.txt names $(echo $listed), not $(echo $wanted)"
    (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS.txt) || fail "a hash in SHA256SUMS.txt does not match its file"
fi
[ "$failures" -eq 0 ] || exit 1
echo "$dist: ${expected[*]} and SHA256SUMS.txt, every hash matching"
