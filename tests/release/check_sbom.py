#!/usr/bin/python3
"""tests/release/check_sbom.py --sbom FILE --schema-dir DIR --programs LISTING
       --installer-only LISTING --maps-dir DIR --archive ZIP --installer MSI

Holds the release's bill of materials to what it describes:
  - it validates against the CycloneDX 1.6 JSON schema, the one published
    in the npm package @cyclonedx/cyclonedx-library (./dev fetches it into
    DIR);
  - it names every program of LISTING, and for each exactly the toolchain
    files that the program's linker map shows (every archive that gave a
    member, every object taken whole): a file left out, or one named that
    the program does not link, fails;
  - every linked file is under a Debian package component with a licence
    and the version dpkg reports now, and its SHA-256 is the installed
    file's;
  - each program ships where it should, with the SHA-256 the bill of
    materials gives it: a program of the installer-only list in the
    installer package (its File table's file, unpacked with msiextract)
    and never in the archive, every other program in the archive; a
    program in neither fails;
  - the SHA-256 of the notices is that of the archive's entry, those of
    the archive and the installer package those of the files.

Runs under Debian's /usr/bin/python3 with python3-jsonschema and msitools'
msiextract (./dev installs both). Exit code 77: the schema or jsonschema is
not there.
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release"))
import linked_inputs  # noqa: E402

SCHEMA = "bom-1.6.SNAPSHOT.schema.json"


def schema_errors(document, schema_dir):
    try:
        import jsonschema
    except ImportError:
        print("skipped: python3-jsonschema is not installed (./dev installs it)")
        sys.exit(77)
    if not os.path.isfile(os.path.join(schema_dir, SCHEMA)):
        print(f"skipped: no {SCHEMA} in {schema_dir} (./dev package and ./dev test fetch it)")
        sys.exit(77)
    # The schemas refer to each other by names relative to their $id.
    schemas = {}
    for name in os.listdir(schema_dir):
        if name.endswith(".schema.json"):
            with open(os.path.join(schema_dir, name), encoding="utf-8") as f:
                schemas[name] = json.load(f)
    main = schemas[SCHEMA]
    base = main["$id"].rsplit("/", 1)[0] + "/"
    try:
        import referencing  # jsonschema 4.18 and later
        registry = referencing.Registry().with_resources(
            (base + name, referencing.Resource.from_contents(s, default_specification=referencing.jsonschema.DRAFT7))
            for name, s in schemas.items())
        validator = jsonschema.Draft7Validator(main, registry=registry)
    except ImportError:  # Debian 12's jsonschema 4.10
        resolver = jsonschema.RefResolver(base_uri=main["$id"], referrer=main,
                                          store={base + name: s for name, s in schemas.items()})
        validator = jsonschema.Draft7Validator(main, resolver=resolver)
    return [f"schema: {'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
            for e in validator.iter_errors(document)]


def walk(components):
    for component in components:
        yield component
        yield from walk(component.get("components", []))


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def digest_of(component):
    return next((h["content"] for h in component.get("hashes", []) if h["alg"] == "SHA-256"), None)


def property_of(component, name):
    return next((p["value"] for p in component.get("properties", []) if p["name"] == name), None)


def installer_files(installer):
    """{file name: bytes} of every file the installer package installs."""
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(["msiextract", "-C", folder, installer], capture_output=True, text=True)
        if result.returncode != 0:
            raise ValueError(f"msiextract could not unpack {installer}: {(result.stdout + result.stderr).strip()}")
        files = {}
        for parent, _, names in os.walk(folder):
            for name in names:
                with open(os.path.join(parent, name), "rb") as f:
                    files[name] = f.read()
        return files


def read_names(path):
    with open(path, encoding="utf-8") as listing:
        return [line.strip() for line in listing if line.strip()]


def check(document, args):
    errors = []
    components = list(walk(document.get("components", [])))
    by_ref = {c.get("bom-ref"): c for c in components}
    depends = {d["ref"]: d.get("dependsOn", []) for d in document.get("dependencies", [])}
    programs = read_names(args.programs)
    installer_only = set(read_names(args.installer_only))
    archive = zipfile.ZipFile(args.archive)
    entries = set(archive.namelist())
    try:
        installed = installer_files(args.installer)
    except ValueError as e:
        errors.append(str(e))
        installed = {}

    # The files of the release, each where it ships: the installer-only
    # programs in the installer package, the rest and the notices in the
    # archive.
    named = {c["name"]: c for c in components if c.get("type") in ("application", "file")}
    for name in sorted(installer_only - {os.path.basename(p) for p in programs}):
        errors.append(f"{name} is on the installer-only list but not a program of the release")
    for name in [os.path.basename(p) for p in programs] + ["THIRD-PARTY-NOTICES.txt"]:
        in_archive, in_installer = name in entries, name in installed
        if name not in named:
            errors.append(f"{name} is in the release but not in the bill of materials")
        elif name in installer_only:
            if in_archive:
                errors.append(f"{name} is in {args.archive}, but only the installer package may carry it")
            if not in_installer:
                errors.append(f"{name} is installer-only but not in {args.installer}"
                              + ("" if in_archive else " (it is in neither the archive nor the installer package)"))
            elif digest_of(named[name]) != sha256(installed[name]):
                errors.append(f"{name}: the SHA-256 in the bill of materials is not the installer package's file's")
        elif not in_archive:
            errors.append(f"{name} is not in {args.archive}"
                          + ("" if in_installer else " (it is in neither the archive nor the installer package)"))
        elif digest_of(named[name]) != sha256(archive.read(name)):
            errors.append(f"{name}: the SHA-256 in the bill of materials is not the archive's file's")
    for path in (args.archive, args.installer):
        name = os.path.basename(path)
        with open(path, "rb") as f:
            if name not in named or digest_of(named[name]) != sha256(f.read()):
                errors.append(f"{name}: missing from the bill of materials or its SHA-256 differs")
    shipped = {os.path.basename(p) for p in programs}
    for c in components:
        if c.get("type") == "application" and c["name"] not in shipped:
            errors.append(f"the bill of materials names a program {c['name']} that the release does not have")

    # The toolchain files each program links, against its map.
    packages = {c["bom-ref"]: c for c in document.get("components", []) if c.get("purl", "").startswith("pkg:deb/")}
    for program in programs:
        name = os.path.basename(program)
        map_path = os.path.join(args.maps_dir, os.path.splitext(name)[0] + ".map")
        linked = linked_inputs.third_party_inputs(map_path, args.maps_dir)
        declared = {}
        for ref in depends.get(f"program/{name}", []):
            component = by_ref.get(ref)
            if component is None:
                errors.append(f"{name} depends on {ref}, which is not a component")
            else:
                declared[property_of(component, "kestrava:path")] = component
        for path in sorted(set(linked) - set(declared)):
            errors.append(f"{name} links {os.path.basename(path)} ({path}), which the bill of materials "
                          f"does not name for it")
        for path in sorted(set(declared) - set(linked)):
            errors.append(f"the bill of materials says {name} links {path}, which its map does not show")
        for path in sorted(set(linked) & set(declared)):
            with open(path, "rb") as f:
                if digest_of(declared[path]) != sha256(f.read()):
                    errors.append(f"{path}: the SHA-256 in the bill of materials is not the installed file's")

    # Each linked file under its package, with licence and current version.
    paths = [property_of(n, "kestrava:path") or "" for p in packages.values() for n in p.get("components", [])]
    owners = linked_inputs.owning_packages(paths)
    for ref, package in packages.items():
        if not package.get("licenses"):
            errors.append(f"{package['name']} has no licence")
        try:
            version = linked_inputs.package_facts(package["name"])["Version"]
        except ValueError as e:
            errors.append(str(e))
            continue
        if package.get("version") != version:
            errors.append(f"{package['name']} is {package.get('version')} in the bill of materials, {version} installed")
        for nested in package.get("components", []):
            owner = owners[property_of(nested, "kestrava:path") or ""]
            if not nested.get("licenses"):
                errors.append(f"{nested['name']} has no licence")
            if owner != package["name"]:
                errors.append(f"{nested['name']} is under {package['name']} but belongs to {owner}")
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--sbom", "--schema-dir", "--programs", "--installer-only", "--maps-dir", "--archive",
                   "--installer"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    with open(args.sbom, encoding="utf-8") as f:
        document = json.load(f)
    errors = schema_errors(document, args.schema_dir) + check(document, args)
    for error in errors:
        print(f"FAIL: {error}")
    if errors:
        sys.exit(1)
    linked = sum(len(c.get("components", [])) for c in document["components"] if c.get("purl"))
    print(f"{args.sbom}: valid CycloneDX {document['specVersion']}; {linked} linked toolchain files "
          f"match the maps; the hashes match the files")


if __name__ == "__main__":
    main()
