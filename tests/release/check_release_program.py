#!/usr/bin/env python3
"""Checks of a built Windows program, read from the file itself.

  version PROGRAM --version V [--heading TEXT]
      The version resource (fixed numbers and the FileVersion and
      ProductVersion strings) and the manifest's assemblyIdentity state V as
      four numbers; the manifest names the program; with --heading, a dialog
      of the program shows TEXT.

  vector-code PROGRAM --objdump OBJDUMP --map MAP [--allow OBJECT ...]
      No vector instruction (SSE and later, MMX, AVX-512 masks) lies outside
      the code of the allowed object files, which the linker's map places;
      a function that other files define too (an inline function of a
      header, of which the linker kept the allowed file's copy) does not
      count as theirs.
      With objects allowed, some vector code must be found in them (so that
      a scan which recognises nothing cannot pass).

Python standard library only.
"""
import argparse
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

RT_DIALOG = 5
RT_VERSION = 16
RT_MANIFEST = 24


def fail(message):
    sys.exit(f"FAIL: {message}")


# ---- PE resources -----------------------------------------------------------

def read_resources(path):
    """{(type, name, language): bytes} of the file's resource section."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        fail(f"{path} is not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail(f"{path} has no PE header")
    sections_count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if not resource_rva:
        return {}
    sections = []
    for i in range(sections_count):
        _, vsize, vaddr, raw_size, raw_pointer = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
        sections.append((vaddr, max(vsize, raw_size), raw_pointer))

    def offset_of(rva):
        for vaddr, size, raw_pointer in sections:
            if vaddr <= rva < vaddr + size:
                return raw_pointer + rva - vaddr
        fail(f"{path}: address {rva:#x} in no section")

    base = offset_of(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                length, = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            yield name, target

    resources = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for language, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                start = offset_of(rva)
                resources[(kind, name, language)] = data[start:start + size]
    return resources


def resources_of_kind(resources, kind):
    return [data for (k, _, _), data in resources.items() if k == kind]


def version_block(data, at=0):
    """One node of a VS_VERSIONINFO tree: (key, value bytes, children, value is text)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < at + length:
        node = version_block(data, child)
        children.append(node)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, children, is_text


def version_strings(root):
    strings = {}
    for key, _, tables, _ in root[2]:
        if key != "StringFileInfo":
            continue
        for _, _, table, _ in tables:
            for name, value, _, _ in table:
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    return strings


def check_version(args):
    expected_parts = [int(p) for p in args.version.split(".")]
    expected_parts += [0] * (4 - len(expected_parts))
    quad = ".".join(str(p) for p in expected_parts)
    program_name = args.program.replace("\\", "/").rsplit("/", 1)[-1]
    resources = read_resources(args.program)
    problems = []

    versions = resources_of_kind(resources, RT_VERSION)
    if len(versions) != 1:
        fail(f"{program_name}: {len(versions)} version resources, expected one")
    root = version_block(versions[0])
    fixed = root[1]
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    if signature != 0xFEEF04BD:
        fail(f"{program_name}: the version resource has no fixed part")
    for what, ms, ls in (("FILEVERSION", file_ms, file_ls), ("PRODUCTVERSION", product_ms, product_ls)):
        numbers = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
        if numbers != expected_parts:
            problems.append(f"{what} is {'.'.join(map(str, numbers))}, expected {quad}")
    strings = version_strings(root)
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != quad:
            problems.append(f'string {name} is "{strings.get(name)}", expected "{quad}"')
    if strings.get("OriginalFilename") != program_name:
        problems.append(f'string OriginalFilename is "{strings.get("OriginalFilename")}"')

    manifests = resources_of_kind(resources, RT_MANIFEST)
    if len(manifests) != 1:
        problems.append(f"{len(manifests)} manifests, expected one")
    else:
        identity = ElementTree.fromstring(manifests[0]).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        if identity is None:
            problems.append("the manifest has no assemblyIdentity")
        else:
            if identity.get("version") != quad:
                problems.append(f'the manifest says version "{identity.get("version")}", expected "{quad}"')
            if identity.get("name") != program_name:
                problems.append(f'the manifest names "{identity.get("name")}"')

    if args.heading is not None:
        wanted = args.heading.encode("utf-16-le")
        if not any(wanted in dialog for dialog in resources_of_kind(resources, RT_DIALOG)):
            problems.append(f'no dialog shows "{args.heading}"')

    if problems:
        fail(f"{program_name}: " + "; ".join(problems))
    print(f"{program_name}: version resource, manifest{' and About heading' if args.heading else ''} say {quad}")


# ---- Vector instructions ----------------------------------------------------

# Register operands of MMX, SSE, AVX and AVX-512 (mask registers included),
# and the SSE instructions that take none.
VECTOR_OPERAND = re.compile(r"%(?:x|y|z)mm\d|%mm\d|%k[0-7]\b")
VECTOR_WITHOUT_OPERAND = {"ldmxcsr", "stmxcsr", "sfence", "lfence", "mfence", "movnti", "clflush", "emms",
                          "prefetchnta", "prefetcht0", "prefetcht1", "prefetcht2"}
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)(.*)$")
# " .text.name  0x00401000  0x20 file.obj", the name alone on the line above
# when it is long.
MAP_SECTION = re.compile(r"^ (\.text\S*)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def read_map(map_path):
    """The code input sections of a linker map: [(start, end, section, object
    file)] of those placed, and [(section, object file)] of every one seen,
    the copies the linker discarded (duplicates of a shared inline function)
    included."""
    placed, seen = [], []
    pending = None
    discarded = False
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Discarded input sections"):
                discarded = True
            elif line.startswith("Memory Configuration"):
                discarded = False
            alone = re.match(r"^ (\.text\S*)$", line)
            if alone:
                pending = alone.group(1)
                continue
            match = MAP_SECTION.match(line)
            section = match and (match.group(1) or pending)
            pending = None
            if not section:
                continue
            start, size, obj = int(match.group(2), 16), int(match.group(3), 16), match.group(4).strip()
            seen.append((section, obj))
            if size and not discarded:
                placed.append((start, start + size, section, obj))
    return placed, seen


def object_name(path):
    """The object file's own name, also for an archive member: lib.a(x.obj) gives x.obj."""
    member = re.search(r"\(([^()]+)\)$", path)
    return (member.group(1) if member else path).replace("\\", "/").rsplit("/", 1)[-1]


def check_vector_code(args):
    program_name = args.program.replace("\\", "/").rsplit("/", 1)[-1]
    allowed = set(args.allow)
    ranges, seen = read_map(args.map)
    if not ranges:
        fail(f"{args.map} places no code")
    # A function that other files define too (an inline function of a
    # header) is shared code, whichever copy the linker kept: not the
    # engines' own.
    shared = {section for section, obj in seen if object_name(obj) not in allowed}
    disassembly = subprocess.run([args.objdump, "-d", "--no-show-raw-insn", args.program],
                                 check=True, capture_output=True, text=True).stdout
    decoded = 0
    inside = 0
    outside = {}  # object file -> count
    for line in disassembly.splitlines():
        match = INSTRUCTION.match(line)
        if not match:
            continue
        decoded += 1
        mnemonic, operands = match.group(2), match.group(3)
        if not (VECTOR_OPERAND.search(operands) or mnemonic in VECTOR_WITHOUT_OPERAND):
            continue
        address = int(match.group(1), 16)
        section, owner = next(((section, obj) for start, end, section, obj in ranges if start <= address < end),
                              ("", "(not in the map)"))
        if object_name(owner) in allowed and section not in shared:
            inside += 1
        else:
            outside[owner] = outside.get(owner, 0) + 1
            if sum(outside.values()) <= 5:
                print(f"  {address:#x}: {mnemonic}{operands}  ({owner} {section})")
    if decoded == 0:
        fail(f"objdump decoded no instruction of {program_name}")
    if outside:
        listing = ", ".join(f"{obj}: {n}" for obj, n in sorted(outside.items(), key=lambda item: -item[1]))
        fail(f"{program_name}: {sum(outside.values())} vector instructions outside {sorted(allowed) or 'nothing'} "
             f"({listing})")
    if allowed and inside == 0:
        fail(f"{program_name}: no vector instruction found in {sorted(allowed)}; is the scan blind?")
    print(f"{program_name}: {decoded} instructions, {inside} vector instructions, all in {sorted(allowed) or 'nothing'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    version = commands.add_parser("version")
    version.add_argument("program")
    version.add_argument("--version", required=True)
    version.add_argument("--heading")
    vector = commands.add_parser("vector-code")
    vector.add_argument("program")
    vector.add_argument("--objdump", required=True)
    vector.add_argument("--map", required=True)
    vector.add_argument("--allow", nargs="*", default=[])
    args = parser.parse_args()
    if args.command == "version":
        check_version(args)
    else:
        check_vector_code(args)


if __name__ == "__main__":
    main()
