#!/usr/bin/python3
"""tests/release/check_winget_faults.py MSI SCHEMA_DIR WORKDIR HELP_LINK

The winget manifests of the installer package MSI, as ./dev package writes
them (release/make_winget.py), pass their check (check_winget.py); each of
these faults planted in a copy makes the check fail and name it:
  - a wrong InstallerSha256 (another package's hash);
  - a wrong ProductCode (another version's);
  - an unquoted UpgradeCode;
  - a value the schema refuses (Scope: everyone);
  - a missing manifest.
Exit code 77: the package is not there (./dev package writes it).
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
INSTALLER = "Kestrava.Kestrava.installer.yaml"
failures = []


def check(folder, msi, schema_dir):
    return subprocess.run([sys.executable, os.path.join(ROOT, "tests", "release", "check_winget.py"),
                           "--manifests", folder, "--msi", msi, "--schema-dir", schema_dir],
                          capture_output=True, text=True)


def expect(result, ok, says, what):
    output = result.stdout + result.stderr
    if (result.returncode == 0) != ok or says not in output:
        failures.append(f"{what}: exit {result.returncode}, expected {'success' if ok else 'failure'} "
                        f"saying {says!r}:\n{output.strip()}")
    else:
        print(f"ok: {what}")


def planted(good, work, name, change, file_name=INSTALLER):
    folder = os.path.join(work, name)
    shutil.copytree(good, folder)
    path = os.path.join(folder, file_name)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    changed = change(text)
    if changed == text:
        failures.append(f"{name}: the fault could not be planted (the manifest's text has changed)")
    with open(path, "w", encoding="utf-8") as f:
        f.write(changed)
    return folder


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    msi, schema_dir, work, help_link = sys.argv[1:]
    if not os.path.isfile(msi):
        print(f"skipped: no installer package at {msi} (./dev package writes it)")
        sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    good = os.path.join(work, "good")
    result = subprocess.run([sys.executable, os.path.join(ROOT, "release", "make_winget.py"), "--msi", msi,
                             "--installer-url", "https://downloads.example/Kestrava-x86.msi", "--help-link", help_link,
                             "--output-dir", good, "--facts", os.path.join(work, "facts.txt")],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"make_winget.py failed: {result.stdout}{result.stderr}")
    expect(check(good, msi, schema_dir), True, "describe", "the manifests as written pass")

    def replace(old, new):
        return lambda text: text.replace(old, new, 1)

    with open(os.path.join(good, INSTALLER), encoding="utf-8") as f:
        text = f.read()
    sha = text.split('InstallerSha256: "', 1)[1].split('"', 1)[0]
    code = text.split('ProductCode: "', 1)[1].split('"', 1)[0]
    upgrade = text.split('UpgradeCode: "', 1)[1].split('"', 1)[0]
    other_sha = "0" * 63 + "1"
    other_code = "{EB23F9E6-6612-4B9C-B96F-2AB721350FEC}"
    expect(check(planted(good, work, "wrong-hash", replace(sha, other_sha)), msi, schema_dir), False,
           f"InstallerSha256 '{other_sha}' is not the package's", "a wrong InstallerSha256")
    expect(check(planted(good, work, "wrong-product-code", lambda t: t.replace(code, other_code)), msi, schema_dir),
           False, f"ProductCode '{other_code}' is not the package's", "a wrong ProductCode")
    expect(check(planted(good, work, "unquoted", replace(f'"{upgrade}"', upgrade)), msi, schema_dir), False,
           "UpgradeCode is not a quoted string", "an unquoted UpgradeCode")
    expect(check(planted(good, work, "schema", replace("Scope: machine", "Scope: everyone")), msi, schema_dir), False,
           "schema: Scope", "a value the schema refuses")
    missing = os.path.join(work, "missing")
    shutil.copytree(good, missing)
    os.remove(os.path.join(missing, "Kestrava.Kestrava.yaml"))
    expect(check(missing, msi, schema_dir), False, "Kestrava.Kestrava.yaml is missing", "a missing manifest")

    for failure in failures:
        print(f"FAIL: {failure}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
