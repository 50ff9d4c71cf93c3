#!/bin/bash
# release/sign_programs.sh PFX LISTING OUTDIR [TIMESTAMP_URL]
#
# Signs each program that LISTING names (one path a line, as the build's
# release-programs.txt) with Authenticode, SHA-256, into OUTDIR/<name>, and
# writes OUTDIR/programs.txt naming the signed copies, for
# make_release_zip.py. The built programs stay unsigned.
#
# The password of PFX comes from the environment variable
# KESTRAVA_SIGN_PASSWORD (set it empty for a file without one). It reaches
# osslsigncode on its standard input from the shell's own printf, so it is
# on no command line that ps shows and in no file.
#
# With TIMESTAMP_URL, an RFC 3161 time-stamp server countersigns each
# signature, which then stays valid after the certificate expires. Without
# it (the default) nothing leaves this machine.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 PFX LISTING OUTDIR [TIMESTAMP_URL]" >&2
    exit 2
fi
pfx=$1 listing=$2 outdir=$3 timestamp=${4:-}

if [ -z "${KESTRAVA_SIGN_PASSWORD+set}" ]; then
    echo "$0: set KESTRAVA_SIGN_PASSWORD to the password of $pfx (empty if it has none)" >&2
    exit 2
fi
[ -r "$pfx" ] || { echo "$0: cannot read $pfx" >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "$0: osslsigncode is not installed" >&2; exit 2; }

options=(-pkcs12 "$pfx" -readpass - -h sha256 -n Kestrava)
[ -n "$timestamp" ] && options+=(-ts "$timestamp")

mkdir -p "$outdir"
signed_listing=$outdir/programs.txt
: >"$signed_listing.partial"
while IFS= read -r program; do
    [ -n "$program" ] || continue
    signed=$outdir/$(basename "$program")
    rm -f "$signed"
    if ! printf '%s' "$KESTRAVA_SIGN_PASSWORD" | osslsigncode sign "${options[@]}" -in "$program" -out "$signed" >/dev/null; then
        echo "$0: signing $program failed" >&2
        rm -f "$signed" "$signed_listing.partial"
        exit 1
    fi
    echo "signed $(basename "$program") (Authenticode, SHA-256${timestamp:+, time-stamped by $timestamp})"
    echo "$signed" >>"$signed_listing.partial"
done <"$listing"
[ -s "$signed_listing.partial" ] || { echo "$0: $listing names no program" >&2; exit 1; }
mv "$signed_listing.partial" "$signed_listing"
