#!/bin/bash
# release/sign_detached.sh PFX FILE SIGNATURE
#
# Signs FILE (the bill of materials: a JSON file, which carries no
# Authenticode signature of its own) with a detached CMS (PKCS #7)
# signature, SHA-256, DER, made with the same certificate and key as the
# programs; the signer's certificate and any chain in PFX go into it. Anyone checks it
# with
#   openssl cms -verify -binary -inform DER -in SIGNATURE -content FILE \
#       -CAfile PUBLISHER-CA.pem -purpose any -out /dev/null
# (-purpose any: the certificate is one for code signing, not for mail).
#
# The password of PFX comes from KESTRAVA_SIGN_PASSWORD, on openssl's
# standard input, as in sign_programs.sh. The key is written only to a
# private temporary folder, removed on exit.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PFX FILE SIGNATURE" >&2
    exit 2
fi
pfx=$1 file=$2 signature=$3
if [ -z "${KESTRAVA_SIGN_PASSWORD+set}" ]; then
    echo "$0: set KESTRAVA_SIGN_PASSWORD to the password of $pfx (empty if it has none)" >&2
    exit 2
fi
[ -r "$pfx" ] || { echo "$0: cannot read $pfx" >&2; exit 2; }

umask 077
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! printf '%s\n' "$KESTRAVA_SIGN_PASSWORD" | openssl pkcs12 -in "$pfx" -passin stdin -nodes -out "$work/signer.pem" 2>"$work/error"; then
    echo "$0: cannot read the key and certificate of $pfx:" >&2
    cat "$work/error" >&2
    exit 1
fi
# The chain above the signer's certificate, if the file has one.
chain=()
printf '%s\n' "$KESTRAVA_SIGN_PASSWORD" | openssl pkcs12 -in "$pfx" -passin stdin -cacerts -nokeys -out "$work/chain.pem" 2>/dev/null
grep -q "BEGIN CERTIFICATE" "$work/chain.pem" && chain=(-certfile "$work/chain.pem")
rm -f "$signature"
if ! openssl cms -sign -binary -md sha256 -nosmimecap -in "$file" -signer "$work/signer.pem" \
        "${chain[@]}" -outform DER -out "$signature.partial" 2>"$work/error"; then
    echo "$0: signing $file failed:" >&2
    cat "$work/error" >&2
    rm -f "$signature.partial"
    exit 1
fi
mv "$signature.partial" "$signature"
echo "signed $(basename "$file") (detached CMS signature, SHA-256: $(basename "$signature"))"
