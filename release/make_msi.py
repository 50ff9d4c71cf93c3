#!/usr/bin/env python3
"""Writes the Windows Installer package from the release archive's files, so
that the package installs exactly the bytes the archive holds.

wixl (Debian's msitools) builds it from release/Kestrava.wxs; then msibuild
mends the two registry rows wixl cannot write (see the .wxs), adds the
tables it cannot write at all (the install folder's and the guard's locked
permissions, the guard service's privilege, SID type and failure actions),
and the summary information is set from the version and the release date: wixl
gives every package a random package code and the clock's time, so the same
files would never give the same package. Here the package code is a
name-based UUID of the version, the date and the package's inputs, and both
summary dates are the release date: one commit gives the same bytes,
whoever packs it when.

The summary information is one small stream of the package's compound file;
its package code and dates have a fixed length, so they are rewritten in
place and nothing else in the file moves.

Python standard library, wixl and msibuild.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid
import zipfile

# The files the package installs, as named in the archive and the .wxs.
FILES = ("Kestrava.exe", "kestravac.exe", "LICENSE.txt", "README.txt", "ADMIN-GUIDE.txt")
# The notices of the toolchain libraries linked into the programs.
FILES += ("THIRD-PARTY-NOTICES.txt",)
# The fleet kit, in a folder of its own.
FILES += ("fleet/README.md", "fleet/intune/detect-updates-off.ps1", "fleet/intune/remediate-updates-off.ps1",
          "fleet/intune/detect-updates-on.ps1", "fleet/intune/remediate-updates-on.ps1",
          "fleet/intune/detect-deferral.ps1", "fleet/intune/remediate-deferral.ps1",
          "fleet/intune/detect-pause.ps1", "fleet/intune/remediate-pause.ps1", "fleet/ansible/kestrava.yml",
          "fleet/schemas/kestravac-status.schema.json", "fleet/schemas/kestravac-history.schema.json")

# Name spaces of the name-based UUIDs: a product code per version (a newer
# version is a major upgrade of an older one), a package code per package.
PRODUCT_CODES = uuid.UUID("EB23F9E6-6612-4B9C-B96F-2AB721350FEC")
PACKAGE_CODES = uuid.UUID("9B2A042B-F205-4BD4-84C8-2FC5E2CAB835")

EVENT_SOURCE_KEY = r"SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrava"

# Kestrava Guard runs as SYSTEM from the install folder, wherever
# INSTALLFOLDER points: the folder (and what is created in it) and the
# guard's file get a protected DACL, SYSTEM and Administrators full control,
# Users read and execute, whatever the folder inherited.
FOLDER_SDDL = "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
FILE_SDDL = "D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)"
# The service's hardening: the only privilege it uses, an unrestricted
# service SID, failure actions that apply also when it stops with an error,
# and two restarts a minute apart, the count reset after a day.
GUARD_SERVICE = "KestravaGuard"
GUARD_PRIVILEGES = ("SeChangeNotifyPrivilege",)
SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, SERVICE_CONFIG_SERVICE_SID_INFO, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO = 4, 5, 6
SERVICE_SID_TYPE_UNRESTRICTED = 1
SC_ACTION_RESTART = 1
RESTART_DELAY_MS = 60_000
FAILURE_RESET_SECONDS = 24 * 60 * 60
# Standard actions wixl leaves out of the sequence for these tables: the
# CreateFolder row is where the folder's lock applies; MsiConfigureServices
# comes between InstallServices (5800) and StartServices (5900).
ADDED_ACTIONS = (("RemoveFolders", "", 3600), ("CreateFolders", "", 3700), ("MsiConfigureServices", "VersionNT", 5850))


def product_code(version):
    return str(uuid.uuid5(PRODUCT_CODES, f"Kestrava {version}")).upper()


# --- the compound file (the container of an .msi) -------------------------

END_OF_CHAIN = 0xFFFFFFFE


class CompoundFile:
    """Just enough of the compound file format to find a stream and say where
    each of its bytes lies in the file."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_sector_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        (first_directory,) = struct.unpack_from("<I", data, 0x30)
        (self.mini_cutoff, first_mini_fat, mini_fat_count, first_difat, difat_count) = \
            struct.unpack_from("<IIIII", data, 0x38)

        fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s < END_OF_CHAIN]
        per_sector = self.sector_size // 4
        difat = first_difat
        for _ in range(difat_count):
            entries = struct.unpack_from(f"<{per_sector}I", data, self.offset(difat))
            fat_sectors += [s for s in entries[:-1] if s < END_OF_CHAIN]
            difat = entries[-1]
        self.fat = []
        for sector in fat_sectors:
            self.fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))

        directory = b"".join(self.sector(s) for s in self.chain(first_directory))
        self.entries = {}
        for at in range(0, len(directory), 128):
            name_length, kind = struct.unpack_from("<HB", directory, at + 64)
            if kind == 0:
                continue
            name = directory[at:at + max(name_length - 2, 0)].decode("utf-16-le")
            start, size = struct.unpack_from("<IQ", directory, at + 116)
            if self.sector_size == 512:
                size &= 0xFFFFFFFF  # version 3 files keep only the low half
            self.entries[name if at else "Root Entry"] = (kind, start, size)

        _, root_start, _ = self.entries["Root Entry"]
        self.mini_stream = self.chain(root_start)
        self.mini_fat = []
        for sector in self.chain(first_mini_fat) if mini_fat_count else []:
            self.mini_fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def sector(self, sector):
        return self.data[self.offset(sector):self.offset(sector) + self.sector_size]

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start != END_OF_CHAIN:
            if start >= len(table) or len(sectors) > len(table):
                raise ValueError("a broken sector chain")
            sectors.append(start)
            start = table[start]
        return sectors

    def stream_offsets(self, name):
        """The file offset of each byte of the stream `name`."""
        kind, start, size = self.entries[name]
        if kind != 2:
            raise ValueError(f"{name!r} is not a stream")
        offsets = []
        if size < self.mini_cutoff:
            for mini in self.chain(start, self.mini_fat):
                at = mini * self.mini_sector_size
                base = self.offset(self.mini_stream[at // self.sector_size]) + at % self.sector_size
                offsets += range(base, base + self.mini_sector_size)
        else:
            for sector in self.chain(start):
                offsets += range(self.offset(sector), self.offset(sector) + self.sector_size)
        if len(offsets) < size:
            raise ValueError(f"{name!r} is shorter than its size")
        return offsets[:size]


# --- the summary information (a property set) -----------------------------

SUMMARY = "\x05SummaryInformation"
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64


def summary_properties(stream):
    """{pid: (type, offset of the value)} of the first section."""
    (section,) = struct.unpack_from("<I", stream, 28 + 16)
    _, count = struct.unpack_from("<II", stream, section)
    found = {}
    for index in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * index)
        (kind,) = struct.unpack_from("<H", stream, section + at)
        found[pid] = (kind, section + at + 4)
    return found


def filetime(seconds):
    return (seconds + 11644473600) * 10_000_000


def set_summary(package, code, date):
    with open(package, "rb") as f:
        data = bytearray(f.read())
    offsets = CompoundFile(bytes(data)).stream_offsets(SUMMARY)
    stream = bytearray(data[o] for o in offsets)
    properties = summary_properties(stream)

    kind, at = properties[PID_REVNUMBER]
    (length,) = struct.unpack_from("<I", stream, at)
    value = ("{" + code + "}").encode("ascii") + b"\0"
    if kind != VT_LPSTR or length != len(value):
        raise ValueError("the package code is not a GUID string of the usual length")
    stream[at + 4:at + 4 + length] = value
    for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
        kind, at = properties[pid]
        if kind != VT_FILETIME:
            raise ValueError(f"summary property {pid} is not a time")
        struct.pack_into("<Q", stream, at, filetime(date))

    for o, byte in zip(offsets, stream):
        data[o] = byte
    with open(package, "wb") as f:
        f.write(data)


def read_summary(package):
    with open(package, "rb") as f:
        data = f.read()
    offsets = CompoundFile(data).stream_offsets(SUMMARY)
    stream = bytes(data[o] for o in offsets)
    properties = summary_properties(stream)
    _, at = properties[PID_REVNUMBER]
    (length,) = struct.unpack_from("<I", stream, at)
    code = stream[at + 4:at + 4 + length].rstrip(b"\0").decode("ascii")
    times = [struct.unpack_from("<Q", stream, properties[pid][1])[0] for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM)]
    return code, times


# --- the package ----------------------------------------------------------

def run(command, cwd=None):
    """Runs a tool; anything it says is a fault to fix, so it fails the build."""
    result = subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    said = (result.stdout + result.stderr).strip()
    if result.returncode != 0 or said:
        sys.exit(f"{command[0]} failed (exit {result.returncode}):\n{said}")


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def insert(package, table, row):
    columns = ", ".join(f"`{name}`" for name in row)
    values = ", ".join(sql_text(v) if isinstance(v, str) else str(v) for v in row.values())
    run(["msibuild", package, "-q", f"INSERT INTO `{table}` ({columns}) VALUES ({values})"])


def add_guard_hardening(package):
    """The tables wixl cannot write: the install folder's and the guard's
    permissions, and the guard service's configuration (Windows Installer 5)."""
    run(["msibuild", package, "-q",
         "CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, "
         "`Table` CHAR(32) NOT NULL, `SDDLText` CHAR(0) NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)"])
    run(["msibuild", package, "-q",
         "CREATE TABLE `MsiServiceConfig` (`MsiServiceConfig` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL, "
         "`Event` SHORT NOT NULL, `ConfigType` LONG NOT NULL, `Argument` CHAR(0), `Component_` CHAR(72) NOT NULL "
         "PRIMARY KEY `MsiServiceConfig`)"])
    run(["msibuild", package, "-q",
         "CREATE TABLE `MsiServiceConfigFailureActions` (`MsiServiceConfigFailureActions` CHAR(72) NOT NULL, "
         "`Name` CHAR(255) NOT NULL, `Event` SHORT NOT NULL, `ResetPeriod` LONG, `RebootMessage` CHAR(255), "
         "`Command` CHAR(255), `Actions` CHAR(255), `DelayActions` CHAR(255), `Component_` CHAR(72) NOT NULL "
         "PRIMARY KEY `MsiServiceConfigFailureActions`)"])
    # The folder is locked with the main programs' component, so with every install.
    insert(package, "CreateFolder", {"Directory_": "INSTALLFOLDER", "Component_": "KestravaExe"})
    insert(package, "MsiLockPermissionsEx", {"MsiLockPermissionsEx": "LockInstallFolder", "LockObject": "INSTALLFOLDER",
                                             "Table": "CreateFolder", "SDDLText": FOLDER_SDDL})
    insert(package, "MsiLockPermissionsEx", {"MsiLockPermissionsEx": "LockGuardFile", "LockObject": "KestravaGuardExe",
                                             "Table": "File", "SDDLText": FILE_SDDL})
    on_install_and_reinstall = 1 + 4
    for key, config_type, argument in (
            ("GuardPrivileges", SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, "[~]".join(GUARD_PRIVILEGES)),
            ("GuardSidType", SERVICE_CONFIG_SERVICE_SID_INFO, str(SERVICE_SID_TYPE_UNRESTRICTED)),
            ("GuardFailureActionsOnError", SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, "1")):
        insert(package, "MsiServiceConfig", {"MsiServiceConfig": key, "Name": GUARD_SERVICE,
                                             "Event": on_install_and_reinstall, "ConfigType": config_type,
                                             "Argument": argument, "Component_": "KestravaGuardExe"})
    insert(package, "MsiServiceConfigFailureActions", {
        "MsiServiceConfigFailureActions": "GuardRestarts", "Name": GUARD_SERVICE, "Event": on_install_and_reinstall,
        "ResetPeriod": FAILURE_RESET_SECONDS, "Actions": f"{SC_ACTION_RESTART}[~]{SC_ACTION_RESTART}",
        "DelayActions": f"{RESTART_DELAY_MS}[~]{RESTART_DELAY_MS}", "Component_": "KestravaGuardExe"})
    for action, condition, sequence in ADDED_ACTIONS:
        insert(package, "InstallExecuteSequence", {"Action": action, "Condition": condition, "Sequence": sequence})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--archive", required=True, help="the release archive whose files the package installs")
    parser.add_argument("--programs", required=True,
                        help="file listing the release's program paths, where the installer-only programs are")
    parser.add_argument("--installer-only", required=True,
                        help="file listing the programs (file names) that only the package carries (the feature "
                             "Guard): taken from the program list, not the archive")
    parser.add_argument("--wxs", required=True)
    parser.add_argument("--icon", required=True, help="the icon of the Apps & features entry")
    parser.add_argument("--version", required=True)
    parser.add_argument("--help-link", required=True)
    parser.add_argument("--date", type=int, required=True, help="summary dates, seconds since 1970")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    for tool in ("wixl", "msibuild"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (Debian packages wixl and msitools; ./dev installs them)")

    with tempfile.TemporaryDirectory() as work:
        files = os.path.join(work, "files")
        os.mkdir(files)
        digest = hashlib.sha256()
        with zipfile.ZipFile(args.archive) as archive:
            for name in FILES:
                data = archive.read(name)
                path = os.path.join(files, *name.split("/"))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                # The cabinet records each file's time.
                os.utime(path, (args.date, args.date))
                digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
        with open(args.programs, encoding="utf-8") as listing:
            programs = {os.path.basename(line.strip()): line.strip() for line in listing if line.strip()}
        with open(args.installer_only, encoding="utf-8") as listing:
            installer_only = [line.strip() for line in listing if line.strip()]
        for name in installer_only:
            if name not in programs:
                sys.exit(f"{args.programs} does not list {name}")
            with open(programs[name], "rb") as f:
                data = f.read()
            path = os.path.join(files, name)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (args.date, args.date))
            digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
        # wixl takes only paths relative to where it runs.
        for path, name in ((args.wxs, "Kestrava.wxs"), (args.icon, "Kestrava.ico")):
            shutil.copyfile(path, os.path.join(work, name))
            with open(path, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
        digest.update(args.help_link.encode())

        package = os.path.join(work, "package.msi")
        run(["wixl", "--arch", "x86", "--output", "package.msi",
             "-D", f"Version={args.version}", "-D", f"ProductCode={product_code(args.version)}",
             "-D", f"HelpLink={args.help_link}", "-D", "SourceDir=files", "-D", "Icon=Kestrava.ico",
             "Kestrava.wxs"], cwd=work)
        # REG_EXPAND_SZ is "#%" before the value; the key's row "*" creates it
        # with the component and removes it, whole, with the component.
        run(["msibuild", package, "-q",
             "UPDATE `Registry` SET `Value` = '#%[INSTALLFOLDER]Kestrava.exe' WHERE `Name` = 'EventMessageFile'"])
        run(["msibuild", package, "-q",
             "INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) "
             f"VALUES ('EventSourceKey', 2, '{EVENT_SOURCE_KEY}', '*', 'EventSource')"])

        add_guard_hardening(package)

        code = str(uuid.uuid5(PACKAGE_CODES, f"{args.version} {args.date} {digest.hexdigest()}")).upper()
        set_summary(package, code, args.date)
        if read_summary(package) != ("{" + code + "}", [filetime(args.date)] * 2):
            sys.exit("the summary information does not read back as written")

        os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
        shutil.move(package, args.output + ".partial")
        os.replace(args.output + ".partial", args.output)

    with open(args.output, "rb") as written:
        sha = hashlib.sha256(written.read()).hexdigest()
    print(f"wrote {args.output}: product code {{{product_code(args.version)}}}, package code {{{code}}}")
    print(f"SHA-256 of the package: {sha}")


if __name__ == "__main__":
    main()
