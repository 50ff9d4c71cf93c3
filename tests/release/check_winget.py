#!/usr/bin/python3
"""tests/release/check_winget.py --manifests DIR --msi MSI --schema-dir DIR

Holds the package manifests of Windows' package manager that ./dev package
writes (release/make_winget.py) to the package they describe:
  - each of the three files (version, installer, defaultLocale) starts with
    the yaml-language-server line naming its schema, is yamllint-clean,
    and validates against that JSON schema (release/schemas/winget-1.12.0);
  - the version, ProductCode and UpgradeCode are those that
    `msiinfo export MSI Property` reads, and InstallerSha256 is the
    package's SHA-256;
  - GUIDs and the hash are quoted strings in the YAML text.

Runs under Debian's /usr/bin/python3 with python3-yaml and python3-jsonschema,
and needs yamllint and msiinfo (./dev installs them all).
"""
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release"))
from make_winget import package_properties  # noqa: E402

IDENTIFIER = "Kestrava.Kestrava"
FILES = {"version": f"{IDENTIFIER}.yaml", "installer": f"{IDENTIFIER}.installer.yaml",
         "defaultLocale": f"{IDENTIFIER}.locale.en-US.yaml"}
# The manifests carry no document-start marker, as winget's own do; lines
# are as long as their addresses need.
YAMLLINT_CONFIG = "{extends: default, rules: {document-start: disable, line-length: {max: 240}}}"


def check(manifests, msi, schema_dir):
    import jsonschema
    import yaml
    errors = []
    try:
        properties = package_properties(msi)
    except ValueError as e:
        return [str(e)]
    with open(msi, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest()

    documents = {}
    for kind, name in FILES.items():
        path = os.path.join(manifests, name)
        if not os.path.isfile(path):
            errors.append(f"{name} is missing from {manifests}")
            continue
        with open(os.path.join(schema_dir, f"manifest.{kind}.1.12.0.json"), encoding="utf-8") as f:
            schema = json.load(f)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        header = f"# yaml-language-server: $schema={schema['$id']}"
        if text.splitlines()[:1] != [header]:
            errors.append(f"{name}: its first line is not {header!r}")
        lint = subprocess.run(["yamllint", "-f", "parsable", "-d", YAMLLINT_CONFIG, path],
                              capture_output=True, text=True)
        if lint.returncode != 0 or lint.stdout.strip():
            errors.append(f"{name}: yamllint: {(lint.stdout + lint.stderr).strip()}")
        # GUIDs and hashes in plain YAML would be read as maps and numbers.
        for line in text.splitlines():
            match = re.match(r"\s*(?:- )?(ProductCode|UpgradeCode|InstallerSha256): (.*)$", line)
            if match and not (match.group(2).startswith('"') and match.group(2).endswith('"')):
                errors.append(f"{name}: {match.group(1)} is not a quoted string: {match.group(2)}")
        document = yaml.safe_load(text)
        documents[kind] = document
        for error in jsonschema.Draft7Validator(schema).iter_errors(document):
            where = "/".join(map(str, error.absolute_path)) or "(top)"
            errors.append(f"{name}: schema: {where}: {error.message}")
        if document.get("PackageVersion") != properties.get("ProductVersion"):
            errors.append(f"{name}: PackageVersion {document.get('PackageVersion')!r} is not the package's "
                          f"{properties.get('ProductVersion')!r}")

    installer = documents.get("installer", {})
    expected = {"ProductCode": properties.get("ProductCode"), "UpgradeCode": properties.get("UpgradeCode")}
    if installer.get("ProductCode") != expected["ProductCode"]:
        errors.append(f"installer: ProductCode {installer.get('ProductCode')!r} is not the package's "
                      f"{expected['ProductCode']!r}")
    for entry in installer.get("AppsAndFeaturesEntries", []):
        for key, value in expected.items():
            if entry.get(key) != value:
                errors.append(f"installer: AppsAndFeaturesEntries {key} {entry.get(key)!r} is not the package's "
                              f"{value!r}")
        if entry.get("DisplayVersion") != properties.get("ProductVersion"):
            errors.append(f"installer: DisplayVersion {entry.get('DisplayVersion')!r} is not the package's")
    for entry in installer.get("Installers", []):
        if str(entry.get("InstallerSha256", "")).lower() != sha256:
            errors.append(f"installer: InstallerSha256 {entry.get('InstallerSha256')!r} is not the package's "
                          f"SHA-256 {sha256}")
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--manifests", "--msi", "--schema-dir"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    errors = check(args.manifests, args.msi, args.schema_dir)
    for error in errors:
        print(f"FAIL: {error}")
    if errors:
        sys.exit(1)
    print(f"{args.manifests}: the three winget manifests are valid schema 1.12.0, yamllint-clean, and describe "
          f"{os.path.basename(args.msi)} (version, ProductCode, UpgradeCode, SHA-256)")


if __name__ == "__main__":
    main()
