"""What a program's linker map says it was made of: every archive that gave
the link a member and every object file the link took whole, and which of
them come from outside the project (the toolchain's runtime, start-up code
and import libraries), with the Debian package that installed each.

Shared by release/make_sbom.py, which writes the bill of materials and the
notices from it, and tests/release/check_sbom.py, which holds the bill of
materials to it. Python standard library and dpkg-query only.
"""
import os
import re
import subprocess

MEMBERS_HEADING = "Archive member included to satisfy reference by file (symbol)"
# "path(member)" at the start of a line of that section; the line that says
# why the member was taken is indented below it.
MEMBER_LINE = re.compile(r"^(\S.*\.a)\((.+)\)$")
# A partition of the code that link-time optimisation compiled: the
# project's own objects, compiled again at the link into the compiler's
# temporary folder ("/tmp/ccAbCd12.ltrans0.ltrans.o").
LTO_PARTITION = re.compile(r"\.ltrans\d+\.ltrans\.o$")


class LinkedInputs:
    """The inputs of one link. `archives` maps each archive's path to the
    members the linker took from it; `objects` lists the object files it
    loaded whole. Paths are as the map writes them, relative to the build
    folder for the project's own files."""

    def __init__(self, archives, objects):
        self.archives = archives
        self.objects = objects


def read_map(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if not lines or lines[0].strip() != MEMBERS_HEADING:
        raise ValueError(f"{path}: not a GNU ld map with its archive members (does the link pass -Map?)")
    archives = {}
    index = 1
    while index < len(lines) and not lines[index].startswith(("Discarded input sections", "Memory Configuration")):
        found = MEMBER_LINE.match(lines[index])
        if found:
            archives.setdefault(found.group(1), []).append(found.group(2))
        index += 1
    objects = []
    for line in lines[index:]:
        if line.startswith("LOAD "):
            loaded = line[5:].strip()
            if loaded.endswith((".o", ".obj")) and loaded not in objects:
                objects.append(loaded)
    if not archives:
        raise ValueError(f"{path}: the map names no archive member")
    return LinkedInputs(archives, objects)


def is_outside(path, build_dir):
    """True for an input that the project did not build: not relative to the
    build folder, not inside it, and not a partition of the project's code
    that link-time optimisation made."""
    if not os.path.isabs(path) or LTO_PARTITION.search(path):
        return False
    real = os.path.realpath(path)
    build = os.path.realpath(build_dir)
    return os.path.commonpath([real, build]) != build


def third_party_inputs(map_path, build_dir):
    """{real path: sorted members taken ([] for an object taken whole)} of
    the link's inputs from outside the project."""
    linked = read_map(map_path)
    found = {}
    for archive, members in linked.archives.items():
        if is_outside(archive, build_dir):
            found.setdefault(os.path.realpath(archive), set()).update(members)
    for obj in linked.objects:
        if is_outside(obj, build_dir):
            found.setdefault(os.path.realpath(obj), set())
    return {path: sorted(members) for path, members in sorted(found.items())}


def owning_packages(paths):
    """{path: the installed Debian package that owns the file, or None}.
    One dpkg-query for all of them: each call reads every package's file
    list."""
    candidates = {path: list(dict.fromkeys((path, os.path.normpath(path)))) for path in paths}
    asked = sorted({c for names in candidates.values() for c in names})
    owners = {}
    if asked:
        result = subprocess.run(["dpkg-query", "-S", *asked], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            packages, _, owned = line.partition(": ")
            if owned in asked and ", " not in packages and "diversion" not in packages:
                owners[owned] = packages.split(":")[0]
    return {path: next((owners[c] for c in names if c in owners), None) for path, names in candidates.items()}


PACKAGE_FIELDS = ("Package", "Version", "Architecture", "Source", "Homepage", "Maintainer", "binary:Summary")


def package_facts(package):
    """What dpkg says of an installed package: {field: value}."""
    fmt = "\\x1f".join(f"${{{field}}}" for field in PACKAGE_FIELDS)
    result = subprocess.run(["dpkg-query", "-W", "-f", fmt.replace("\\x1f", "\x1f"), package],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise ValueError(f"dpkg-query knows no installed package {package}: {result.stderr.strip()}")
    values = result.stdout.split("\x1f")
    facts = dict(zip(PACKAGE_FIELDS, values))
    # "Source" may carry its own version in brackets, and is empty where it is the package's own name.
    facts["Source"] = (facts.get("Source") or package).split(" ")[0]
    return facts
