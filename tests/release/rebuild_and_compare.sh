#!/bin/bash
# tests/release/rebuild_and_compare.sh BUILD_DIR [JOBS]
#
# The release is reproducible: the source is copied to another folder (other
# path, other length) and built there from nothing with the win32-release
# preset, without the compiler cache, so every file is really compiled and
# linked again, later than the first build. Each program and the archive
# made from them must equal, byte for byte, those of BUILD_DIR (a build of
# the same source with that preset), and no program may name either source
# folder. The archive takes its entries' date from the last commit, as
# ./dev package does, and so does the installer package made from it; the
# bills of materials of the two must be the same bytes too.
set -euo pipefail
first=$(cd "$1" && pwd)
jobs=${2:-2}
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrava-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
second_root=$work/second-source-folder
mkdir -p "$second_root"

# The files of the source as they stand (committed or not; no build output).
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$second_root"
else
    tar -C "$root" --exclude=./build --exclude=./dist -cf - . | tar -xf - -C "$second_root"
fi

echo "rebuilding the release in $second_root (no compiler cache)"
(
    cd "$second_root"
    unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
    cmake --preset win32-release >/dev/null
    cmake --build --preset win32-release -j "$jobs" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 1; }
)
second=$second_root/build/win32-release

date=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 946684800)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

while IFS= read -r program; do
    [ -n "$program" ] || continue
    relative=${program#"$first"/}
    name=$(basename "$program")
    if cmp -s "$program" "$second/$relative"; then
        echo "$name: identical ($(sha256sum <"$program" | cut -c1-16)...)"
    else
        fail "$name differs between the two builds; first differing bytes (offset, octal values):"
        cmp -l "$program" "$second/$relative" | head -n 8 || true
    fi
    for folder in "$root" "$second_root"; do
        if strings -a "$program" "$second/$relative" | grep -qF "$folder"; then
            fail "$name names the build folder $folder"
        fi
    done
done <"$first/release-programs.txt"

# Each build's archive, installer package and bill of materials under the
# same names, in a folder of its own.
mkdir -p "$work/first" "$work/second"
first_zip=$work/first/Kestrava-win32.zip second_zip=$work/second/Kestrava-win32.zip
make_zip() { # source-root build-dir output
    python3 "$1/release/make_sbom.py" notices --programs "$2/release-programs.txt" --maps-dir "$2" \
        --table "$1/release/third_party.json" --output "$(dirname "$3")/THIRD-PARTY-NOTICES.txt" >/dev/null
    python3 "$1/release/make_release_zip.py" --programs "$2/release-programs.txt" \
        --installer-only "$2/release-installer-only.txt" \
        --readme "$1/README.md" --admin-guide "$1/docs/admin-guide.md" --license "$1/release/LICENSE.txt" \
        --notices "$(dirname "$3")/THIRD-PARTY-NOTICES.txt" --output "$3" --date "$date" >/dev/null
}
make_zip "$root" "$first" "$first_zip"
make_zip "$second_root" "$second" "$second_zip"
if cmp -s "$first_zip" "$second_zip"; then
    echo "archive: identical, SHA-256 $(sha256sum <"$first_zip" | cut -d' ' -f1)"
else
    fail "the archives of the two builds differ"
fi

# The installer package of each archive, made from each source folder some
# seconds apart: wixl's own package code and clock time must not get in.
first_msi=$work/first/Kestrava-x86.msi second_msi=$work/second/Kestrava-x86.msi
make_msi() { # source-root build-dir archive output
    python3 "$1/release/make_msi.py" --archive "$3" --programs "$2/release-programs.txt" --wxs "$1/release/Kestrava.wxs" \
        --icon "$1/res/pictures/kestrava.ico" --version "$(cat "$2/release-version.txt")" \
        --help-link "$(cat "$2/release-help-link.txt")" --date "$date" --output "$4" >/dev/null
}
make_msi "$root" "$first" "$first_zip" "$first_msi"
sleep 2
make_msi "$second_root" "$second" "$second_zip" "$second_msi"
if cmp -s "$first_msi" "$second_msi"; then
    echo "installer package: identical, SHA-256 $(sha256sum <"$first_msi" | cut -d' ' -f1)"
else
    fail "the installer packages of the two builds differ; first differing bytes (offset, octal values):"
    cmp -l "$first_msi" "$second_msi" | head -n 8 || true
fi

# The bill of materials of each: the same bytes.
make_sbom() { # source-root build-dir folder
    python3 "$1/release/make_sbom.py" bom --programs "$2/release-programs.txt" --maps-dir "$2" \
        --table "$1/release/third_party.json" --archive "$3/Kestrava-win32.zip" --installer "$3/Kestrava-x86.msi" \
        --version "$(cat "$2/release-version.txt")" --date "$date" --output "$3/Kestrava.cdx.json" >/dev/null
}
make_sbom "$root" "$first" "$work/first"
make_sbom "$second_root" "$second" "$work/second"
if cmp -s "$work/first/Kestrava.cdx.json" "$work/second/Kestrava.cdx.json"; then
    echo "bill of materials: identical, SHA-256 $(sha256sum <"$work/first/Kestrava.cdx.json" | cut -d' ' -f1)"
else
    fail "the bills of materials of the two builds differ:"
    diff "$work/first/Kestrava.cdx.json" "$work/second/Kestrava.cdx.json" | head -n 20 || true
fi

[ "$failures" -eq 0 ] || exit 1
echo "reproducible: two builds in two folders gave the same programs, archive, installer package and bill of materials"
