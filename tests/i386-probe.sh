#!/bin/bash
# Can this machine run 32-bit Windows programs under Wine?
#   tests/i386-probe.sh [--kernel-only]
# Exits 0 when it can; otherwise exits 1 and prints the reason on one line.
# --kernel-only asks only whether the kernel runs i386 programs (before
# wine32 is installed). A tiny static i386 program, written here byte by
# byte, is run: it makes the exit system call with 42.
# KESTRAVA_FORCE_NO_I386=1 makes the probe fail, to try the skip path.
set -u

if [ -n "${KESTRAVA_FORCE_NO_I386:-}" ]; then
    echo "32-bit programs ruled out by KESTRAVA_FORCE_NO_I386"
    exit 1
fi

probe=$(mktemp "${TMPDIR:-/tmp}/i386-probe.XXXXXX")
trap 'rm -f "$probe"' EXIT
# ELF header (32-bit, little-endian, executable, i386, entry 0x08048054),
# one loadable segment for the whole file at 0x08048000, then the code:
#   xor ebx,ebx; mov bl,42; xor eax,eax; inc eax; int 0x80
elf='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
elf+='\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
elf+='\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'
elf+='\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08'
elf+='\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00'
elf+='\x00\x10\x00\x00\x31\xdb\xb3\x2a\x31\xc0\x40\xcd\x80'
printf "$elf" >"$probe"
chmod +x "$probe"
output=$("$probe" 2>&1)
status=$?
if [ $status -ne 42 ]; then
    output=$(printf '%s' "$output" | tr '\n' ' ' | sed 's/^.*: //; s/ *$//')
    echo "the kernel refuses i386 programs (a static i386 program exited with $status${output:+: $output})"
    exit 1
fi
[ "${1:-}" = --kernel-only ] && exit 0

# wine32's loader, which starts the 32-bit programs of a 64-bit prefix.
loader=/usr/lib/wine/wine
if [ ! -x "$loader" ]; then
    echo "wine32 is not installed ($loader missing)"
    exit 1
fi
if ! "$loader" --version >/dev/null 2>&1; then
    echo "wine32's loader $loader does not run"
    exit 1
fi
exit 0
