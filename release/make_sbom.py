#!/usr/bin/env python3
"""The release's account of what it contains, from the programs' linker maps.

  make_sbom.py notices ...  writes THIRD-PARTY-NOTICES.txt: for each
      toolchain package whose files the programs link statically, its
      licence and the passages of its installed copyright file that the
      licence asks to keep (release/third_party.json names them);
  make_sbom.py bom ...      writes the software bill of materials, CycloneDX
      1.6 JSON: the programs, the notices (as in the archive), the archive and the installer
      package with their SHA-256, and every statically linked toolchain
      file under the Debian package that installed it (version as dpkg
      reports it, licence as an SPDX expression, the members the linker
      took, and which program took them).

Each program's map is <maps-dir>/<program name without .exe>.map. A linked
file that no Debian package owns, or that release/third_party.json does not
declare with its licence, stops both. The same inputs give the same bytes: no clock
time (the release date), no random serial number.

Python standard library and dpkg-query.
"""
import argparse
import fnmatch
import hashlib
import json
import os
import sys
import textwrap
import time
import urllib.parse
import uuid
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import linked_inputs  # noqa: E402

SPEC_VERSION = "1.6"
# Name space of the bill's serial number, a name-based UUID of its content.
SERIAL_NUMBERS = uuid.UUID("5C0B4E1A-3E0D-4C57-9E5B-7D4C1B2A9F31")
MANUFACTURER = "Kestrava Software"
NOTICES = "THIRD-PARTY-NOTICES.txt"


def read_listing(path):
    with open(path, encoding="utf-8") as listing:
        programs = [line.strip() for line in listing if line.strip()]
    if not programs:
        sys.exit(f"{path} lists no program")
    return programs


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def map_of(program, maps_dir):
    return os.path.join(maps_dir, os.path.splitext(os.path.basename(program))[0] + ".map")


def declared_terms(table, package, path):
    """The 'files' entry of the table that names the file, or None."""
    name = os.path.basename(path)
    return next((entry for entry in table[package]["files"]
                 if any(fnmatch.fnmatchcase(name, pattern) for pattern in entry["match"])), None)


class Linked:
    """A toolchain file the programs link: its terms and, for each program
    that links it, the members the linker took."""

    def __init__(self, terms):
        self.terms = terms
        self.users = {}


def linked_packages(programs, maps_dir, table):
    """{package: {file path: Linked}} of the toolchain files the programs
    link, each declared in the table."""
    found = {}
    problems = []
    inputs = {os.path.basename(program): linked_inputs.third_party_inputs(map_of(program, maps_dir), maps_dir)
              for program in programs}
    owners = linked_inputs.owning_packages({path for linked in inputs.values() for path in linked})
    for name, linked_files in inputs.items():
        for path, members in linked_files.items():
            package = owners[path]
            terms = declared_terms(table, package, path) if package in table else None
            if package is None:
                problems.append(f"{name} links {path}, which no installed Debian package owns: "
                                "a library from outside the toolchain's packages has no licence on record")
            elif terms is None:
                problems.append(f"{name} links {path} of the package {package}, whose licence terms "
                                "release/third_party.json does not declare: read the package's copyright file "
                                "and add them")
            else:
                linked = found.setdefault(package, {}).setdefault(path, Linked(terms))
                linked.users[name] = members
    if problems:
        sys.exit("\n".join(problems))
    return found


def package_licence(files):
    """The licence of a package's linked files together."""
    expressions = sorted({linked.terms["licence"] for linked in files.values()})
    if len(expressions) == 1:
        return expressions[0]
    return " AND ".join(f"({e})" for e in expressions)


def copyright_file(package):
    return os.path.join("/usr/share/doc", package, "copyright")


def passage(lines, start, end, source):
    """The lines from the first that begins with `start` to the next that is
    `end`, as the file has them."""
    for first, line in enumerate(lines):
        if line.startswith(start):
            for last in range(first, len(lines)):
                if lines[last].rstrip() == end.rstrip():
                    return lines[first:last + 1]
            break
    sys.exit(f"{source}: no passage from {start!r} to {end!r}; the toolchain's copyright file changed: "
             "read it again and mend release/third_party.json")


def notices_text(found, table):
    out = ["Third-party notices", "",
           "The programs of this release are linked statically with parts of the following",
           "toolchain libraries. For each: the Debian package it was taken from, its licence",
           "(SPDX expression), the files the programs contain parts of, and the notices its",
           "licence asks to be kept, copied from the package's copyright file.", ""]
    written = {}  # notices already in the text: {lines: package}
    for package in sorted(found):
        facts = linked_inputs.package_facts(package)
        entry = table[package]
        source = copyright_file(package)
        with open(source, encoding="utf-8") as f:
            lines = f.read().splitlines()
        archives = found[package]
        out += ["=" * 78, entry["title"],
                f"Debian package: {package} {facts['Version']} (source {facts['Source']})",
                f"Upstream: {facts['Homepage']}" if facts["Homepage"] else "Upstream: -",
                f"Licence: {package_licence(archives)}"]
        for note in sorted({linked.terms["note"] for linked in archives.values() if linked.terms.get("note")}):
            out += textwrap.wrap(f"({note})", 78, initial_indent="  ", subsequent_indent="   ")
        out.append("Linked into the programs: " + ", ".join(os.path.basename(a) for a in sorted(archives)))
        kept = []
        for notice in entry["notices"]:
            kept += passage(lines, notice["from"], notice["to"], source) + [""]
        if tuple(kept) in written:
            out += [f"Notices: the same as those of {written[tuple(kept)]} above.", ""]
        else:
            written[tuple(kept)] = package
            out += [f"Notices, from {source}:", ""] + kept
    return "\n".join(out).rstrip("\n") + "\n"


def purl(facts, distro):
    quote = lambda s: urllib.parse.quote(s, safe=".-_~")  # noqa: E731
    return (f"pkg:deb/debian/{quote(facts['Package'])}@{quote(facts['Version'])}"
            f"?arch={quote(facts['Architecture'])}&distro={quote(distro)}")


def distribution():
    """debian-12 and the like, from /etc/os-release."""
    fields = {}
    with open("/etc/os-release", encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            fields[key] = value.strip('"')
    return f"{fields.get('ID', 'debian')}-{fields.get('VERSION_ID', 'unknown')}"


def file_component(ref, kind, name, digest, description):
    return {"type": kind, "bom-ref": ref, "name": name, "description": description,
            "hashes": [{"alg": "SHA-256", "content": digest}]}


def archive_ref(package, path):
    return f"linked/{package}/{os.path.basename(path)}"


def bom(args, found, table, programs):
    distro = distribution()
    product_ref = f"Kestrava@{args.version}"
    # The notices as the archive holds them (with Windows line ends).
    with zipfile.ZipFile(args.archive) as archive:
        notices_digest = hashlib.sha256(archive.read(NOTICES)).hexdigest()

    components = []
    for program in programs:
        name = os.path.basename(program)
        component = file_component(f"program/{name}", "application", name, sha256_of(program),
                                   "A program of the release, as the archive or the installer package carries it")
        component["version"] = args.version
        components.append(component)
    components.append(file_component(f"file/{NOTICES}", "file", NOTICES,
                                     notices_digest, "The notices of the third-party components, as in the archive"))
    components.append(file_component(f"file/{os.path.basename(args.archive)}", "file",
                                     os.path.basename(args.archive), sha256_of(args.archive),
                                     "The release archive"))
    components.append(file_component(f"file/{os.path.basename(args.installer)}", "file",
                                     os.path.basename(args.installer), sha256_of(args.installer),
                                     "The Windows Installer package"))

    linked_by = {os.path.basename(p): [] for p in programs}
    for package in sorted(found):
        facts = linked_inputs.package_facts(package)
        entry = table[package]
        nested = []
        for path in sorted(found[package]):
            linked = found[package][path]
            ref = archive_ref(package, path)
            for program in linked.users:
                linked_by[program].append(ref)
            taken = "; ".join(f"{program}: {', '.join(members) if members else '(whole file)'}"
                              for program, members in sorted(linked.users.items()))
            properties = [{"name": "kestrava:path", "value": path},
                          {"name": "kestrava:linked-members", "value": taken}]
            if linked.terms.get("note"):
                properties.append({"name": "kestrava:licence-note", "value": linked.terms["note"]})
            nested.append({
                "type": "library", "bom-ref": ref, "name": os.path.basename(path), "version": facts["Version"],
                "hashes": [{"alg": "SHA-256", "content": sha256_of(path)}],
                "licenses": [{"expression": linked.terms["licence"]}],
                "properties": properties,
            })
        component = {
            "type": "library", "bom-ref": f"package/{package}",
            "supplier": {"name": "Debian"},
            "name": package, "version": facts["Version"], "description": entry["title"],
            "licenses": [{"expression": package_licence(found[package])}],
            "purl": purl(facts, distro),
            "properties": [{"name": "kestrava:debian-source-package", "value": facts["Source"]},
                           {"name": "kestrava:debian-maintainer", "value": facts["Maintainer"]},
                           {"name": "kestrava:copyright-file", "value": copyright_file(package)}],
            "components": nested,
        }
        if facts["Homepage"]:
            component["externalReferences"] = [{"type": "website", "url": facts["Homepage"]}]
        components.append(component)

    dependencies = [{"ref": product_ref, "dependsOn": [f"program/{p}" for p in linked_by]}]
    dependencies += [{"ref": f"program/{p}", "dependsOn": sorted(refs)} for p, refs in linked_by.items()]
    document = {
        "$schema": f"http://cyclonedx.org/schema/bom-{SPEC_VERSION}.schema.json",
        "bomFormat": "CycloneDX",
        "specVersion": SPEC_VERSION,
        "serialNumber": "",
        "version": 1,
        "metadata": {
            "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(args.date)),
            "lifecycles": [{"phase": "build"}],
            "tools": {"components": [{"type": "application", "name": "make_sbom.py",
                                      "description": "Kestrava's release script: the bill of materials from the linker maps"}]},
            "component": {"type": "application", "bom-ref": product_ref, "name": "Kestrava",
                          "version": args.version, "supplier": {"name": MANUFACTURER},
                          "licenses": [{"license": {"name": "Kestrava licence (LICENSE.txt)"}}]},
            "manufacturer": {"name": MANUFACTURER},
            "properties": [{"name": "kestrava:toolchain-distribution", "value": distro}],
        },
        "components": components,
        "dependencies": dependencies,
    }
    content = json.dumps(document, sort_keys=True).encode("utf-8")
    document["serialNumber"] = f"urn:uuid:{uuid.uuid5(SERIAL_NUMBERS, hashlib.sha256(content).hexdigest())}"
    return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".partial", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(path + ".partial", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=("notices", "bom"))
    parser.add_argument("--programs", required=True, help="file listing the program paths, one a line")
    parser.add_argument("--maps-dir", required=True, help="the release build folder, where <program>.map lie")
    parser.add_argument("--table", required=True, help="release/third_party.json")
    parser.add_argument("--output", required=True)
    parser.add_argument("--archive", help="(bom) the release archive")
    parser.add_argument("--installer", help="(bom) the installer package")
    parser.add_argument("--version", help="(bom) the release's version")
    parser.add_argument("--date", type=int, help="(bom) the release date, seconds since 1970")
    args = parser.parse_args()

    with open(args.table, encoding="utf-8") as f:
        table = json.load(f)["packages"]
    programs = read_listing(args.programs)
    found = linked_packages(programs, args.maps_dir, table)
    if args.what == "notices":
        write(args.output, notices_text(found, table))
    else:
        missing = [o for o in ("archive", "installer", "version", "date") if getattr(args, o) is None]
        if missing:
            parser.error("bom needs " + ", ".join("--" + o for o in missing))
        write(args.output, bom(args, found, table, programs))
    print(f"wrote {args.output}: {', '.join(sorted(found))}")


if __name__ == "__main__":
    main()
