#!/usr/bin/env python3
"""Writes the release archive: the programs, the README, the administrator's
guide, the licence and the third-party notices as text (CRLF line ends, so that Notepad shows them)
and SHA256SUMS.txt, a SHA-256 list of those
files in the format sha256sum -c reads. Entries come in the order given and
carry a fixed date (the last commit's) and fixed attributes, so the same
programs give the same archive, byte for byte. Afterwards the archive
is read back and every listed hash checked.

Python standard library only.
"""
import argparse
import hashlib
import io
import os
import sys
import time
import zipfile


def entry(name, date):
    # Everything an entry records is fixed here, whoever packs it where:
    # the date, the attributes (plain readable files) and the system they
    # are said to come from.
    info = zipfile.ZipInfo(name, date_time=time.gmtime(date)[:6])
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3
    info.external_attr = 0o644 << 16
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True, help="file listing the program paths, one a line")
    parser.add_argument("--installer-only", required=True, help="file listing the programs (file names) that only the installer "
                        "package carries: left out of the archive")
    parser.add_argument("--readme", required=True)
    parser.add_argument("--admin-guide", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--notices", required=True, help="THIRD-PARTY-NOTICES.txt (release/make_sbom.py notices)")
    parser.add_argument("--fleet", required=True, help="the fleet kit's folder: packed under fleet/, as it is")
    parser.add_argument("--output", required=True)
    parser.add_argument("--date", type=int, required=True, help="entry date, seconds since 1970")
    args = parser.parse_args()

    with open(args.programs, encoding="utf-8") as listing:
        programs = [line.strip() for line in listing if line.strip()]
    # A service that runs as SYSTEM (KestravaGuard.exe) must live where only
    # administrators can write: the archive, unpacked anywhere, never has it.
    with open(args.installer_only, encoding="utf-8") as listing:
        installer_only = {line.strip() for line in listing if line.strip()}
    left_out = [p for p in programs if os.path.basename(p) in installer_only]
    programs = [p for p in programs if os.path.basename(p) not in installer_only]
    if left_out:
        print(f"left out of the archive (installer package only): {', '.join(map(os.path.basename, left_out))}")
    if not programs:
        sys.exit(f"{args.programs} lists no program")

    files = []  # (name in the archive, bytes)
    for path in programs:
        with open(path, "rb") as program:
            files.append((os.path.basename(path), program.read()))
    texts = ((args.readme, "README.txt"), (args.admin_guide, "ADMIN-GUIDE.txt"), (args.license, "LICENSE.txt"),
             (args.notices, "THIRD-PARTY-NOTICES.txt"))
    for source, name in texts:
        with open(source, encoding="utf-8") as document:
            text = document.read()
        files.append((name, text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")))
    # The scripts and the playbook as they are: their engines read them so.
    for parent, folders, names in sorted(os.walk(args.fleet)):
        folders.sort()
        for name in sorted(names):
            path = os.path.join(parent, name)
            with open(path, "rb") as kit_file:
                files.append(("fleet/" + os.path.relpath(path, args.fleet).replace(os.sep, "/"), kit_file.read()))

    sums = "".join(f"{hashlib.sha256(data).hexdigest()} *{name}\n" for name, data in files)
    files.append(("SHA256SUMS.txt", sums.encode("ascii")))

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    partial = args.output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in files:
            archive.writestr(entry(name, args.date), data)
    os.replace(partial, args.output)

    # Read back: every file listed, every hash right.
    with zipfile.ZipFile(args.output) as archive:
        if archive.testzip() is not None:
            sys.exit(f"{args.output}: a damaged entry")
        listed = archive.read("SHA256SUMS.txt").decode("ascii").splitlines()
        for line in listed:
            digest, name = line.split(" *", 1)
            if hashlib.sha256(archive.read(name)).hexdigest() != digest:
                sys.exit(f"{args.output}: {name} does not match its hash")
        names = sorted(archive.namelist())

    with open(args.output, "rb") as written:
        digest = hashlib.sha256(written.read()).hexdigest()
    print(f"wrote {args.output}: {', '.join(names)}")
    print(f"SHA-256 of the archive: {digest}")


if __name__ == "__main__":
    main()
