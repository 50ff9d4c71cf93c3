#!/bin/bash
# tests/release/rebuild_and_compare.sh ROOT_DIST BUILD_DIR [JOBS]
#
# The release command as a maintainer runs it, in a clean work tree, and
# the release it makes is reproducible:
#  - the source as it stands (committed or not; no build output) is copied
#    to another folder (other path, other length) and committed there as
#    one commit dated like this checkout's last one, the date ./dev package
#    gives the archive's entries;
#  - `./dev package` runs there from nothing (no build folder, no compiler
#    cache, so every file is really compiled and linked again, later than
#    the first build) and must exit 0 with every release file written
#    (tests/release/check_dist.sh); each program must equal, byte for
#    byte, BUILD_DIR's (a build of the same source with the win32-release
#    preset), no program may name either source folder, and the archive,
#    the installer package, the bill of materials and SHA256SUMS.txt must
#    equal ROOT_DIST's (written by ./dev package in this checkout);
#  - `./dev package --sign` runs there with a throwaway code-signing
#    certificate and must exit 0 with every release file written, the
#    programs and the installer package verifying against the certificate;
#  - with a release tool there broken so that it packs no kestravac.exe,
#    `./dev package` must fail.
set -euo pipefail
root_dist=$(cd "$1" && pwd)
first=$(cd "$2" && pwd)
jobs=${3:-2}
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(cat "$first/release-version.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrava-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
second_root=$work/second-source-folder
mkdir -p "$second_root"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The files of the source as they stand, as one commit with this
# checkout's date.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$second_root"
    date=$(git -C "$root" log -1 --format=%ct)
else
    tar -C "$root" --exclude=./build --exclude=./dist -cf - . | tar -xf - -C "$second_root"
    date=${SOURCE_DATE_EPOCH:-946684800}
fi
git -C "$second_root" init -q
git -C "$second_root" add -A
GIT_COMMITTER_DATE="@$date +0000" GIT_AUTHOR_DATE="@$date +0000" \
    git -C "$second_root" -c user.name="Kestrava release check" -c user.email=release-check@kestrava.invalid \
    commit -q -m "the source as it stands"
# The bill of materials' schemas, already fetched and checked by ./dev
# here, so that the run does not fetch them again.
mkdir -p "$second_root/build/tools"
cp -r "$root/build/tools/cyclonedx-schema" "$second_root/build/tools/"

# package <log> [args...]: ./dev package in the clean tree.
package() {
    local log=$1; shift
    (
        cd "$second_root"
        unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER SOURCE_DATE_EPOCH
        JOBS=$jobs ./dev package "$@"
    ) >"$log" 2>&1
}

echo "./dev package in a clean work tree, $second_root (no build folder, no compiler cache)"
if ! package "$work/package.log"; then
    tail -n 30 "$work/package.log"
    echo "FAIL: ./dev package exited non-zero in a clean work tree"
    exit 1
fi
second=$second_root/build/win32-release
"$root/tests/release/check_dist.sh" "$second_root/dist" "$version" || fail "./dev package did not write every release file"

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

for name in "Kestrava-$version-win32.zip" "Kestrava-$version-x86.msi" "Kestrava-$version.cdx.json" SHA256SUMS.txt \
    "Kestrava-$version.msi.txt" winget/Kestrava.Kestrava.yaml winget/Kestrava.Kestrava.installer.yaml \
    winget/Kestrava.Kestrava.locale.en-US.yaml; do
    if cmp -s "$root_dist/$name" "$second_root/dist/$name"; then
        echo "$name: identical, SHA-256 $(sha256sum <"$root_dist/$name" | cut -d' ' -f1)"
    else
        fail "$name differs between the two releases; first differing bytes (offset, octal values):"
        cmp -l "$root_dist/$name" "$second_root/dist/$name" | head -n 8 || true
    fi
done

# The signed release, with a throwaway self-signed code-signing certificate.
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Kestrava release check" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$work/signer.key" -out "$work/signer.pem" 2>/dev/null
password="check-$RANDOM-$RANDOM"
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.pfx" -passout "pass:$password"
echo "./dev package --sign in the same work tree"
if KESTRAVA_SIGN_PASSWORD=$password package "$work/package-signed.log" --sign "$work/signer.pfx"; then
    "$root/tests/release/check_dist.sh" "$second_root/dist" "$version" --signed || fail "./dev package --sign did not write every release file"
    python3 -m zipfile -e "$second_root/dist/Kestrava-$version-win32.zip" "$work/signed"
    msiextract -C "$work/signed-msi" "$second_root/dist/Kestrava-$version-x86.msi" >/dev/null
    signed=("$second_root/dist/Kestrava-$version-x86.msi")
    while IFS= read -r name; do
        [ -n "$name" ] || continue
        found=$(find "$work/signed" "$work/signed-msi" -name "$(basename "$name")" -type f | head -n1)
        [ -n "$found" ] && signed+=("$found") || fail "$(basename "$name") is in neither signed release file"
    done <"$first/release-programs.txt"
    for file in "${signed[@]}"; do
        osslsigncode verify -CAfile "$work/signer.pem" -in "$file" >/dev/null 2>&1 ||
            fail "$(basename "$file") of the signed release does not verify against the signing certificate"
    done
    echo "signed release: ${#signed[@]} files verify against the signing certificate"
else
    tail -n 30 "$work/package-signed.log"
    fail "./dev package --sign exited non-zero in a clean work tree"
fi

# A release tool that packs no kestravac.exe: the release command fails.
sed -i 's/^    programs = \[p for p in programs if os.path.basename(p) not in installer_only\]$/&\n    programs = [p for p in programs if os.path.basename(p) != "kestravac.exe"]/' \
    "$second_root/release/make_release_zip.py"
if ! grep -q '!= "kestravac.exe"' "$second_root/release/make_release_zip.py"; then
    fail "could not break the archive's writer for the test: its program filter has changed"
elif package "$work/package-broken.log"; then
    fail "./dev package exited 0 with an archive that has no kestravac.exe"
elif ! said=$(grep -m1 "kestravac\.exe" "$work/package-broken.log"); then
    tail -n 20 "$work/package-broken.log"
    fail "./dev package with an archive that has no kestravac.exe failed without naming it"
else
    echo "./dev package with an archive that has no kestravac.exe: failed, as it must ($said)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "release: ./dev package and ./dev package --sign work in a clean work tree; two builds in two folders gave the same programs, archive, installer package, bill of materials and SHA256SUMS.txt"
