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
# ./dev package does, and so does the installer package made from it.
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

first_zip=$work/first.zip second_zip=$work/second.zip
python3 "$root/release/make_release_zip.py" --programs "$first/release-programs.txt" \
    --installer-only "$first/release-installer-only.txt" --readme "$root/README.md" --admin-guide "$root/docs/admin-guide.md" \
    --license "$root/release/LICENSE.txt" \
    --output "$first_zip" --date "$date" >/dev/null
python3 "$root/release/make_release_zip.py" --programs "$second/release-programs.txt" \
    --installer-only "$second/release-installer-only.txt" \
    --readme "$second_root/README.md" --admin-guide "$second_root/docs/admin-guide.md" \
    --license "$second_root/release/LICENSE.txt" --output "$second_zip" --date "$date" >/dev/null
if cmp -s "$first_zip" "$second_zip"; then
    echo "archive: identical, SHA-256 $(sha256sum <"$first_zip" | cut -d' ' -f1)"
else
    fail "the archives of the two builds differ"
fi

# The installer package of each archive, made from each source folder some
# seconds apart: wixl's own package code and clock time must not get in.
first_msi=$work/first.msi second_msi=$work/second.msi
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

[ "$failures" -eq 0 ] || exit 1
echo "reproducible: two builds in two folders gave the same programs, archive and installer package"
