#!/usr/bin/env python3
"""Writes, from the installer package that the same release run built:

  - the three package manifests of Windows' package manager (winget),
    manifest schema 1.12.0: Kestrava.Kestrava.yaml (version),
    Kestrava.Kestrava.installer.yaml and Kestrava.Kestrava.locale.en-US.yaml
    (defaultLocale), into OUTPUT_DIR;
  - the package's facts for software distribution tools (Configuration
    Manager, Group Policy software installation): Kestrava-<version>.msi.txt,
    with its ProductCode and UpgradeCode, the detection clause and the
    silent command lines with their return codes.

Every value that the package holds (version, ProductCode, UpgradeCode,
manufacturer, name) is read from it with msitools' msiinfo, the hash from
its bytes, so the manifests cannot describe another package. GUIDs and the
hash are quoted: YAML reads an unquoted {...} as a map and an all-digit hash
as a number.

Python standard library and msiinfo.
"""
import argparse
import hashlib
import os
import subprocess
import sys

PACKAGE_IDENTIFIER = "Kestrava.Kestrava"
MANIFEST_VERSION = "1.12.0"
SCHEMA = "https://aka.ms/winget-manifest.{kind}.1.12.0.schema.json"
LOCALE = "en-US"


def package_properties(msi):
    """{name: value} of the package's Property table."""
    result = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True)
    if result.returncode != 0:
        raise ValueError(f"msiinfo could not read the Property table of {msi}: "
                         f"{(result.stdout + result.stderr).strip()}")
    rows = [line.rstrip("\r").split("\t", 1) for line in result.stdout.splitlines()[3:]]
    return {row[0]: row[1] for row in rows if len(row) == 2}


def quoted(text):
    """A YAML double-quoted scalar."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def document(kind, lines):
    header = [f"# yaml-language-server: $schema={SCHEMA.format(kind=kind.lower())}", ""]
    return "\n".join(header + lines + [f"ManifestType: {kind}", f"ManifestVersion: {MANIFEST_VERSION}", ""])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--msi", required=True, help="the installer package of the release")
    parser.add_argument("--installer-url", required=True, help="where the package is published (https://...)")
    parser.add_argument("--help-link", required=True, help="the product's help page")
    parser.add_argument("--output-dir", required=True, help="folder of the three manifests")
    parser.add_argument("--facts", required=True, help="the package's facts file, Kestrava-<version>.msi.txt")
    args = parser.parse_args()

    try:
        properties = package_properties(args.msi)
    except ValueError as e:
        sys.exit(str(e))
    missing = [p for p in ("ProductCode", "UpgradeCode", "ProductVersion", "Manufacturer", "ProductName")
               if not properties.get(p)]
    if missing:
        sys.exit(f"{args.msi} has no {', '.join(missing)} in its Property table")
    with open(args.msi, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    version = properties["ProductVersion"]
    product_code, upgrade_code = properties["ProductCode"], properties["UpgradeCode"]
    publisher, name = properties["Manufacturer"], properties["ProductName"]
    common = [f"PackageIdentifier: {PACKAGE_IDENTIFIER}", f"PackageVersion: {quoted(version)}"]

    manifests = {
        f"{PACKAGE_IDENTIFIER}.yaml": document("version", common + [f"DefaultLocale: {LOCALE}"]),
        f"{PACKAGE_IDENTIFIER}.installer.yaml": document("installer", common + [
            "InstallerType: msi",
            "Scope: machine",
            "ElevationRequirement: elevationRequired",
            "UpgradeBehavior: install",
            f"ProductCode: {quoted(product_code)}",
            "AppsAndFeaturesEntries:",
            f"  - DisplayName: {quoted(name)}",
            f"    Publisher: {quoted(publisher)}",
            f"    DisplayVersion: {quoted(version)}",
            f"    ProductCode: {quoted(product_code)}",
            f"    UpgradeCode: {quoted(upgrade_code)}",
            "Installers:",
            "  - Architecture: x86",
            f"    InstallerUrl: {quoted(args.installer_url)}",
            f"    InstallerSha256: {quoted(sha256)}",
        ]),
        f"{PACKAGE_IDENTIFIER}.locale.{LOCALE}.yaml": document("defaultLocale", common + [
            f"PackageLocale: {LOCALE}",
            f"Publisher: {quoted(publisher)}",
            f"PackageName: {quoted(name)}",
            f"PackageUrl: {quoted(args.help_link)}",
            "License: Proprietary (free to install and use on any number of machines)",
            "ShortDescription: Windows Automatic Updates on or off for the whole machine, with the history of who "
            "changed the Windows Update service",
            "Documentations:",
            "  - DocumentLabel: Help",
            f"    DocumentUrl: {quoted(args.help_link)}",
        ]),
    }
    os.makedirs(args.output_dir, exist_ok=True)
    for file_name, text in manifests.items():
        with open(os.path.join(args.output_dir, file_name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    facts = [
        f"Kestrava {version}: {os.path.basename(args.msi)}",
        f"SHA-256: {sha256.lower()}",
        f"ProductCode: {product_code}",
        f"UpgradeCode: {upgrade_code} (the same for every version)",
        "",
        "Detection: the Windows Installer product code above is installed (Configuration Manager:",
        "a Windows Installer detection clause on the ProductCode; every version has its own, and a",
        "newer version upgrades an older one through the UpgradeCode).",
        "",
        f"Install, silent:   msiexec /i {os.path.basename(args.msi)} /qn /norestart",
        f"  with the guard:  msiexec /i {os.path.basename(args.msi)} ADDLOCAL=Guard /qn /norestart",
        f"Uninstall, silent: msiexec /x {product_code} /qn /norestart",
        "Return codes: 0 success, 3010 success with a restart needed (soft reboot), 1641 success and a",
        "restart was started (hard reboot); any other code is a failure (1603: a fatal error, see the",
        "log of msiexec /l*v).",
        "",
    ]
    with open(args.facts, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(facts))
    print(f"wrote {args.output_dir}: {', '.join(manifests)}; {args.facts}")
    print(f"ProductCode of the package: {product_code}")


if __name__ == "__main__":
    main()
