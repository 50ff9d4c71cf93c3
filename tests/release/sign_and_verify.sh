#!/bin/bash
# tests/release/sign_and_verify.sh LISTING WORKDIR
#
# The signed release, as ./dev package --sign makes it, with a throwaway
# code-signing certificate made here: each program of LISTING is signed
# (release/sign_programs.sh) and packed (release/make_release_zip.py); from
# the unpacked archive, each program verifies with osslsigncode against that
# certificate, with a SHA-256 digest, and fails against another one;
# SHA256SUMS.txt matches the files; the built programs stay unsigned. The
# installer package made from that archive is signed the same way and
# verifies likewise, and holds the archive's signed files. The bill of
# materials' detached CMS signature verifies with openssl against the
# certificate, not against another, and not for a changed file.
# Exit code 77: a tool is missing (the test is then reported as skipped).
set -euo pipefail
listing=$1 work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

for tool in osslsigncode openssl sha256sum python3 wixl msibuild; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (./dev installs it)"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A self-signed certificate for code signing, and one that signed nothing.
make_certificate() {
    openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=$1" \
        -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
        -keyout "$2.key" -out "$2.pem" 2>/dev/null
}
make_certificate "Kestrava test signer" signer
make_certificate "Someone else" other
password="test-$RANDOM-$RANDOM"
openssl pkcs12 -export -inkey signer.key -in signer.pem -out signer.pfx -passout "pass:$password"

build=$(dirname "$listing")
KESTRAVA_SIGN_PASSWORD=$password "$root/release/sign_programs.sh" signer.pfx "$listing" signed
python3 "$root/release/make_sbom.py" notices --programs "$listing" --maps-dir "$build" \
    --table "$root/release/third_party.json" --output THIRD-PARTY-NOTICES.txt >/dev/null
python3 "$root/release/make_release_zip.py" --programs signed/programs.txt \
    --installer-only "$build/release-installer-only.txt" --readme "$root/README.md" --admin-guide "$root/docs/admin-guide.md" \
    --license "$root/release/LICENSE.txt" --notices THIRD-PARTY-NOTICES.txt --fleet "$root/fleet" \
    --output Kestrava-signed-win32.zip --date 946684800 >/dev/null
python3 -m zipfile -e Kestrava-signed-win32.zip unpacked

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
count=0
while IFS= read -r program; do
    [ -n "$program" ] || continue
    name=$(basename "$program")
    # A program of the installer package alone is checked as signed, and
    # must not be in the archive.
    signed=unpacked/$name
    if grep -qx "$name" "$build/release-installer-only.txt"; then
        [ ! -e "unpacked/$name" ] || fail "$name is in the archive, but only the installer package may carry it"
        signed=signed/$name
    else
        count=$((count + 1))
    fi
    if report=$(osslsigncode verify -CAfile signer.pem -in "$signed" 2>&1); then
        grep -q "^Message digest algorithm *: SHA256" <<<"$report" || fail "$name: not signed with SHA-256"
        grep -q "Subject: /CN=Kestrava test signer" <<<"$report" || fail "$name: signer not named"
        echo "$name: signature verifies against the signing certificate"
    else
        fail "$name: does not verify against the signing certificate"
        echo "$report" | tail -n 5
    fi
    osslsigncode verify -CAfile other.pem -in "$signed" >/dev/null 2>&1 &&
        fail "$name: verifies against a certificate that did not sign it"
    osslsigncode verify -CAfile signer.pem -in "$program" >/dev/null 2>&1 &&
        fail "$name: the built program was signed in place"
done <"$listing"
[ "$count" -gt 0 ] || fail "$listing names no program"

if (cd unpacked && sha256sum --quiet -c SHA256SUMS.txt); then
    echo "SHA256SUMS.txt matches the $(wc -l <unpacked/SHA256SUMS.txt) files of the archive"
else
    fail "SHA256SUMS.txt does not match the archive's files"
fi
fleet_files=$(find "$root/fleet" -type f | wc -l)
[ "$(wc -l <unpacked/SHA256SUMS.txt)" -eq $((count + 4 + fleet_files)) ] ||
    fail "SHA256SUMS.txt does not list every program, the four texts and the $fleet_files files of the fleet kit"

# The installer package, made from the signed programs' archive and signed
# after it, as ./dev package --sign does.
python3 "$root/release/make_msi.py" --archive Kestrava-signed-win32.zip --programs signed/programs.txt \
    --installer-only "$build/release-installer-only.txt" --wxs "$root/release/Kestrava.wxs" \
    --icon "$root/res/pictures/kestrava.ico" --version "$(cat "$build/release-version.txt")" \
    --help-link "$(cat "$build/release-help-link.txt")" --date 946684800 --output Kestrava-x86.msi >/dev/null
echo "$PWD/Kestrava-x86.msi" >msi.txt
KESTRAVA_SIGN_PASSWORD=$password "$root/release/sign_programs.sh" signer.pfx msi.txt signed-msi
if report=$(osslsigncode verify -CAfile signer.pem -in signed-msi/Kestrava-x86.msi 2>&1); then
    grep -q "^Message digest algorithm *: SHA256" <<<"$report" || fail "the installer package is not signed with SHA-256"
    echo "Kestrava-x86.msi: signature verifies against the signing certificate"
else
    fail "the installer package does not verify against the signing certificate"
    echo "$report" | tail -n 5
fi
osslsigncode verify -CAfile other.pem -in signed-msi/Kestrava-x86.msi >/dev/null 2>&1 &&
    fail "the installer package verifies against a certificate that did not sign it"
python3 -m zipfile -e Kestrava-signed-win32.zip from-archive
msiextract -C from-msi signed-msi/Kestrava-x86.msi >/dev/null
while IFS= read -r name; do
    [ "$name" = SHA256SUMS.txt ] && continue
    found=$(find from-msi -path "*/Kestrava/$name" -type f | head -n1)
    [ -n "$found" ] && cmp -s "$found" "from-archive/$name" || fail "the signed installer package does not hold the archive's $name"
done < <(cd from-archive && find . -type f | sed 's#^\./##' | sort)

# The bill of materials of the signed files, with its detached signature,
# checked as the administrator's guide says.
python3 "$root/release/make_sbom.py" bom --programs signed/programs.txt --maps-dir "$build" \
    --table "$root/release/third_party.json" --archive Kestrava-signed-win32.zip \
    --installer signed-msi/Kestrava-x86.msi --version 1.0 --date 946684800 --output sbom.cdx.json >/dev/null
KESTRAVA_SIGN_PASSWORD=$password "$root/release/sign_detached.sh" signer.pfx sbom.cdx.json sbom.cdx.json.p7s
verify_sbom() { # certificate, bill of materials
    openssl cms -verify -binary -inform DER -in sbom.cdx.json.p7s -content "$2" -CAfile "$1" -purpose any \
        -out /dev/null 2>/dev/null
}
if verify_sbom signer.pem sbom.cdx.json; then
    echo "sbom.cdx.json: detached signature verifies against the signing certificate"
else
    fail "the bill of materials' signature does not verify against the signing certificate"
fi
verify_sbom other.pem sbom.cdx.json && fail "the bill of materials verifies against a certificate that did not sign it"
sed 's/"version": 1,/"version": 2,/' sbom.cdx.json >changed.cdx.json
cmp -s sbom.cdx.json changed.cdx.json && fail "could not change the bill of materials for the test"
verify_sbom signer.pem changed.cdx.json && fail "a changed bill of materials verifies against the signature"

[ "$failures" -eq 0 ] || exit 1
echo "signed release: $count programs and the installer package verified"
