#!/usr/bin/env python3
"""tests/installer/check_package.py PACKAGE ARCHIVE VERSION HELP_LINK

The installer package's tables, read with msiinfo: what Windows Installer
and Apps & features will show, the files it installs (those of ARCHIVE), the
upgrade rules, the event source, and that nothing in it runs a program or
touches the Automatic Updates policy or the Windows Update service; the
one service it installs is Kestrava Guard, through Windows Installer's own
service tables, in the feature Guard, which is off unless asked for, with
its hardening: the install folder's and the guard's permissions locked, its
one privilege, its service SID and its failure actions.
Exit code 77: msiinfo is not installed (./dev installs msitools).
"""
import shutil
import subprocess
import sys
import zipfile

# Fixed for the product's life: every version finds the others through it.
UPGRADE_CODE = "{0628BA2D-32D1-4AFE-856B-849E767637E0}"
EVENT_SOURCE_KEY = r"SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrava"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def msiinfo(*arguments):
    """msiinfo's output; a run that fails ends the check (it is no answer)."""
    result = subprocess.run(["msiinfo", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        print(f"FAIL: msiinfo {' '.join(arguments)} exited {result.returncode}: {result.stderr.strip()}")
        sys.exit(1)
    return result.stdout


_tables = {}


def table(package, name):
    """The rows of a table as dictionaries. Only a table that the package's
    list of tables lacks has no rows; an export that fails fails the check."""
    if package not in _tables:
        _tables[package] = set(msiinfo("tables", package).split())
    if name not in _tables[package]:
        return []
    text = msiinfo("export", package, name)
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    package, archive, version, help_link = sys.argv[1:]
    if shutil.which("msiinfo") is None:
        print("skipped: msiinfo is not installed (Debian package msitools; ./dev installs it)")
        sys.exit(77)

    properties = {row["Property"]: row["Value"] for row in table(package, "Property")}
    expected = {
        "ProductName": "Kestrava",
        "Manufacturer": "Kestrava Software",
        "ProductVersion": version,
        "UpgradeCode": UPGRADE_CODE,
        "ALLUSERS": "1",
        "ARPNOMODIFY": "1",
        "ARPNOREPAIR": "1",
        "ARPHELPLINK": help_link,
    }
    for name, value in expected.items():
        check(properties.get(name) == value, f"property {name} is {properties.get(name)!r}, not {value!r}")

    summary = msiinfo("suminfo", package)
    check("Template: Intel;1033" in summary, "the package is not for x86 (Template)")

    # Nothing runs: no custom action at all.
    rows = table(package, "CustomAction")
    check(not rows, f"the package has CustomAction rows: {rows}")

    # Kestrava Guard: one service, own process (16), automatic start (2),
    # normal error control (1), LocalSystem; started on install (1), stopped
    # on install and uninstall (2 + 32), removed on uninstall (128), waited
    # for; its component in the feature Guard alone, whose level (above
    # INSTALLLEVEL 1) keeps it off unless ADDLOCAL names it.
    services = table(package, "ServiceInstall")
    check([(s["Name"], s["DisplayName"], s["ServiceType"], s["StartType"], s["ErrorControl"], s["StartName"],
            s["Arguments"], s["Component_"]) for s in services] ==
          [("KestravaGuard", "Kestrava Guard", "16", "2", "1", "LocalSystem", "", "KestravaGuardExe")],
          f"the ServiceInstall rows are not Kestrava Guard's alone: {services}")
    controls = table(package, "ServiceControl")
    check([(c["Name"], c["Event"], c["Wait"], c["Component_"]) for c in controls] ==
          [("KestravaGuard", str(1 + 2 + 32 + 128), "1", "KestravaGuardExe")],
          f"the ServiceControl rows are not Kestrava Guard's start, stop and removal: {controls}")
    features = {row["Feature"]: row for row in table(package, "Feature")}
    guard = features.get("Guard", {})
    install_level = int(properties.get("INSTALLLEVEL", "1"))
    check(guard.get("Feature_Parent") == "Kestrava" and int(guard.get("Level", "0") or 0) > install_level,
          f"the feature Guard is not an optional child of Kestrava, off by default: {guard}")
    in_features = {(r["Feature_"], r["Component_"]) for r in table(package, "FeatureComponents")}
    check(("Guard", "KestravaGuardExe") in in_features and ("Kestrava", "KestravaGuardExe") not in in_features,
          f"KestravaGuard.exe is not in the feature Guard alone: {sorted(in_features)}")

    # Where the guard lives, wherever INSTALLFOLDER points: a protected DACL,
    # SYSTEM and Administrators full control, Users read and execute, on the
    # folder (its CreateFolder row, in the always-installed component, so
    # every install locks it) and on the guard's file.
    locks = sorted((r["MsiLockPermissionsEx"], r["LockObject"], r["Table"], r["SDDLText"], r["Condition"])
                   for r in table(package, "MsiLockPermissionsEx"))
    check(locks == [
        ("LockGuardFile", "KestravaGuardExe", "File", "D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)", ""),
        ("LockInstallFolder", "INSTALLFOLDER", "CreateFolder",
         "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", ""),
    ], f"the MsiLockPermissionsEx rows do not lock the folder and the guard: {locks}")
    check(not table(package, "LockPermissions"), "the package has LockPermissions rows beside MsiLockPermissionsEx")
    created = {(r["Directory_"], r["Component_"]) for r in table(package, "CreateFolder")}
    check(("INSTALLFOLDER", "KestravaExe") in created and ("Kestrava", "KestravaExe") in in_features,
          f"the install folder's CreateFolder row is not in the always-installed component: {sorted(created)}")
    # The service: only SeChangeNotifyPrivilege (6), an unrestricted service
    # SID (5, 1), failure actions also for a stop with an error (4, 1); on
    # install and reinstall (1 + 4). Restart twice, a minute apart, the count
    # reset after a day.
    configs = sorted((r["Name"], r["Event"], r["ConfigType"], r["Argument"], r["Component_"])
                     for r in table(package, "MsiServiceConfig"))
    check(configs == sorted([
        ("KestravaGuard", "5", "6", "SeChangeNotifyPrivilege", "KestravaGuardExe"),
        ("KestravaGuard", "5", "5", "1", "KestravaGuardExe"),
        ("KestravaGuard", "5", "4", "1", "KestravaGuardExe"),
    ]), f"the MsiServiceConfig rows are not the guard's privilege, SID type and failure flag: {configs}")
    failure_actions = [(r["Name"], r["Event"], r["ResetPeriod"], r["Actions"], r["DelayActions"], r["Command"],
                        r["RebootMessage"], r["Component_"]) for r in table(package, "MsiServiceConfigFailureActions")]
    check(failure_actions == [("KestravaGuard", "5", "86400", "1[~]1", "60000[~]60000", "", "", "KestravaGuardExe")],
          f"the guard's failure actions are not two restarts reset after a day: {failure_actions}")
    steps = {row["Action"]: int(row["Sequence"]) for row in table(package, "InstallExecuteSequence")}
    check(steps.get("CreateFolders", 0) and steps.get("CreateFolders") < steps.get("InstallFiles", 0),
          f"CreateFolders does not come before InstallFiles: {steps}")
    check(steps.get("InstallServices", 0) < steps.get("MsiConfigureServices", 0) < steps.get("StartServices", 0),
          f"MsiConfigureServices is not between InstallServices and StartServices: {steps}")

    # The files: the archive's, by name and size, into Program Files\Kestrava,
    # and the guard, which the archive never carries.
    with zipfile.ZipFile(archive) as zipped:
        sizes = {info.filename: info.file_size for info in zipped.infolist() if info.filename != "SHA256SUMS.txt"}
    check("KestravaGuard.exe" not in sizes, "the archive carries KestravaGuard.exe")
    # Each file by its path under the install folder, as the archive names it.
    directories = {row["Directory"]: row for row in table(package, "Directory")}
    components = {row["Component"]: row["Directory_"] for row in table(package, "Component")}

    def installed_path(row):
        parts = [row["FileName"].split("|")[-1]]
        directory = components.get(row["Component_"])
        while directory and directory != "INSTALLFOLDER" and directory in directories:
            parts.insert(0, directories[directory]["DefaultDir"].split("|")[-1])
            directory = directories[directory]["Directory_Parent"]
        return "/".join(parts)

    files = {installed_path(row): int(row["FileSize"]) for row in table(package, "File")}
    guard_file = files.pop("KestravaGuard.exe", None)
    check(guard_file, "the package has no KestravaGuard.exe")
    check(files == sizes, f"the package's files {files} are not the archive's {sizes}")
    # wixl keeps a component that no feature names in the File table, where
    # Windows Installer never installs it.
    featured = {row["Component_"] for row in table(package, "FeatureComponents")}
    unfeatured = sorted(row["FileName"].split("|")[-1] for row in table(package, "File")
                        if row["Component_"] not in featured)
    check(not unfeatured, f"no feature installs {unfeatured}")
    # The licence and the third-party notices side by side in the program's folder.
    placed = {row["FileName"]: components.get(row["Component_"]) for row in table(package, "File")}
    for name in ("LICENSE.txt", "THIRD-PARTY-NOTICES.txt"):
        check(placed.get(name) == "INSTALLFOLDER", f"{name} is not installed into the program's folder: {placed}")
    folder = directories.get("INSTALLFOLDER", {})
    check(folder.get("Directory_Parent") == "ProgramFilesFolder" and folder.get("DefaultDir") == "Kestrava",
          f"the install folder is {folder}, not ProgramFilesFolder\\Kestrava")

    shortcuts = table(package, "Shortcut")
    check([(s["Directory_"], s["Name"], s["Target"]) for s in shortcuts] ==
          [("ProgramMenuFolder", "Kestrava", "[#KestravaExe]")],
          f"the shortcuts are {shortcuts}, not one to Kestrava.exe in the Start menu")

    # Upgrades: older versions are removed, a newer one refuses with a message.
    upgrade = table(package, "Upgrade")
    check(any(r["UpgradeCode"] == UPGRADE_CODE and r["VersionMax"] == version and r["VersionMin"] == ""
              and r["ActionProperty"] == "WIX_UPGRADE_DETECTED" for r in upgrade), f"no upgrade of older versions: {upgrade}")
    check(any(r["UpgradeCode"] == UPGRADE_CODE and r["VersionMin"] == version
              and r["ActionProperty"] == "WIX_DOWNGRADE_DETECTED" for r in upgrade), f"no detection of newer versions: {upgrade}")
    conditions = table(package, "LaunchCondition")
    check({"Condition": "NOT WIX_DOWNGRADE_DETECTED", "Description": "A newer version of Kestrava is already installed."}
          in conditions, f"no refusal of a downgrade with its message: {conditions}")
    sequence = [row["Action"] for row in table(package, "InstallExecuteSequence")]
    check("RemoveExistingProducts" in sequence, "the older version is never removed")

    # The registry: the event source and nothing else.
    registry = sorted((r["Root"], r["Key"].rstrip("\\"), r["Name"], r["Value"]) for r in table(package, "Registry"))
    check(registry == sorted([
        ("2", EVENT_SOURCE_KEY, "*", ""),
        ("2", EVENT_SOURCE_KEY, "EventMessageFile", "#%[INSTALLFOLDER]Kestrava.exe"),
        ("2", EVENT_SOURCE_KEY, "TypesSupported", "#7"),
    ]), f"the registry rows are not the event source's alone: {registry}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        sys.exit(1)
    print(f"{package}: {len(files)} files, version {version}, upgrade code {UPGRADE_CODE}, "
          "no custom action, the event source the only registry rows, Kestrava Guard in its optional feature, "
          "its folder and file locked, its service hardened")


if __name__ == "__main__":
    main()
