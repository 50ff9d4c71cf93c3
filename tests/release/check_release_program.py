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

  exception-runtime PROGRAM --map MAP [--expect-linked]
      The linker took no member of the C++ exception runtime or the unwinder
      from the toolchain's libraries; a failure names what asked for it.
      With --expect-linked, the other way round: the program (a control
      built to throw) must be seen linking it, so that a pattern which no
      longer recognises the runtime's members cannot pass the real check.

  size PROGRAM --map MAP --budget-kib N --budget-file FILE
      The file without its resources (the .rsrc section's bytes) is at most
      N KiB; a failure lists the sections and the largest parts by object
      file and library, from the map. FILE is where the budget is written.

  sections PROGRAM [--map MAP] [--budget-kib N]
      Prints each section's size and the size without resources; with
      --budget-kib, the room left below the budget; with --map, the largest
      parts by library and object file (what ./dev sizes shows).

Python standard library only.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release"))
from linked_inputs import LTO_PARTITION  # noqa: E402

RT_DIALOG = 5
RT_VERSION = 16
RT_MANIFEST = 24


def fail(message):
    sys.exit(f"FAIL: {message}")


# ---- PE resources -----------------------------------------------------------

def read_pe(path):
    """The file's bytes, where its optional header starts, that header's
    size and the number of sections; fails on anything but a PE file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        fail(f"{path} is not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail(f"{path} has no PE header")
    sections_count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    return data, pe + 24, optional_size, sections_count


def read_resources(path):
    """{(type, name, language): bytes} of the file's resource section."""
    data, optional, optional_size, sections_count = read_pe(path)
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
    """The object file's own name, also for an archive member: lib.a(x.obj) gives x.obj;
    "partition 0" for a partition of link-time optimisation."""
    if LTO_PARTITION.search(path):
        return "partition " + re.search(r"(\d+)\.ltrans\.o$", path).group(1)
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


# ---- Size and runtime, from the file and the linker's map -------------------

def read_sections(path):
    """[(name, virtual size, size in the file)] of a PE file's sections, and
    the file's length."""
    data, optional, optional_size, sections_count = read_pe(path)
    table = optional + optional_size
    sections = []
    for i in range(sections_count):
        name, vsize, _, raw_size = struct.unpack_from("<8sIII", data, table + 40 * i)
        sections.append((name.rstrip(b"\0").decode("ascii", "replace"), vsize, raw_size))
    return sections, len(data)


def size_without_resources(sections, file_size):
    """The bytes of the file that are not its resources."""
    return file_size - sum(raw for name, _, raw in sections if name == ".rsrc")


def section_listing(sections):
    """The sections that take room in the file, resources aside."""
    return ", ".join(f"{name} {vsize:,}" for name, vsize, raw in sections if raw and name != ".rsrc")


def read_map_members(map_path):
    """The archive members the linker took, in its order: [(member, the file
    that asked for it, the symbol asked for)]."""
    members = []
    member = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = iter(f)
        for line in lines:
            if line.startswith("Archive member included"):
                break
        for line in lines:
            line = line.rstrip("\n")
            if line and not line[0].isspace():
                if line.startswith(("Allocating common", "Discarded input", "Memory Configuration")):
                    break
                # The member alone, or (when short) the member and the reason.
                parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
                member = parts[0]
                if len(parts) == 2:
                    members.append((member,) + reason(parts[1]))
                    member = None
            elif line.strip() and member:
                members.append((member,) + reason(line.strip()))
                member = None
    return members


def reason(text):
    match = re.match(r"^(.*?) \((.*)\)$", text)
    return (match.group(1), match.group(2)) if match else (text, "")


# Members of libstdc++ and libgcc that make up the exception runtime, and why
# each usually comes in.
EXCEPTION_RUNTIME = re.compile(r"(libgcc_eh\.a|libgcc_s\S*)\(|libstdc\+\+\.a\((eh_\w+|guard|vterminate|cp-demangle)\.o\)")
HINTS = [
    ("__cxa_guard", "a function-local static with a run-time initialiser (`static T x = f();` in a function) "
                    "is guarded by __cxa_guard_acquire, which links the runtime: make it once under "
                    "InitOnceExecuteOnce, as framework/dpi.cpp does"),
    ("__gxx_personality", "a file compiled with exceptions (a library member or a target without the lean "
                          "flags of cmake/CodeSize.cmake)"),
    ("__cxa_throw", "a throw, or a library function that throws: cmake/lean/no_exception_runtime.cpp "
                    "replaces the standard library's reports of errors"),
    ("__cxa_begin_catch", "a catch, or a file compiled with exceptions"),
    ("_Unwind_", "code that unwinds the stack (a file compiled with exceptions or unwind tables)"),
    ("std::__throw_", "a report of the standard library that cmake/lean/no_exception_runtime.cpp does not "
                      "replace yet"),
]


def check_exception_runtime(args):
    program_name = args.program.replace("\\", "/").rsplit("/", 1)[-1]
    members = read_map_members(args.map)
    if not members:
        fail(f"{args.map} lists no archive members; is it a map of GNU ld's?")
    asked_by = {}
    for member, referrer, symbol in members:
        asked_by.setdefault(object_name(member), (object_name(referrer), symbol))
    runtime = [(member, referrer, symbol) for member, referrer, symbol in members if EXCEPTION_RUNTIME.search(member)]
    if args.expect_linked:
        if not runtime:
            fail(f"{program_name} throws and catches, yet none of its {len(members)} library members matches the "
                 f"exception runtime's pattern: the pattern no longer recognises the runtime's members")
        print(f"{program_name}: the exception runtime recognised in "
              f"{', '.join(sorted({object_name(member) for member, _, _ in runtime}))}")
        return
    if runtime:
        print(f"{program_name} links the C++ exception runtime and its unwinder (about 80 KB): "
              f"{', '.join(object_name(member) for member, _, _ in runtime)}")
        # The runtime's members that our own code, or another library, asked
        # for: the roots of the chain.
        runtime_names = {object_name(member) for member, _, _ in runtime}
        for member, referrer, symbol in runtime:
            if object_name(referrer) in runtime_names:
                continue
            print(f"  {object_name(member)} comes in for {symbol}, asked for by {referrer}")
            for key, hint in HINTS:
                if key in symbol:
                    print(f"    {hint}")
                    break
        fail(f"{program_name} links the C++ exception runtime; the linker map {args.map} "
             f"says under \"Archive member included\" what asked for each member")
    print(f"{program_name}: {len(members)} library members linked, none of the exception runtime or the unwinder")


def read_map_contributions(map_path):
    """Bytes of the file each input object contributes, from the map's
    placed input sections (resources, zero-filled data and debug information
    left out)."""
    contributions = {}
    output = None
    pending = None
    started = False
    not_in_file = (".bss", ".rsrc", ".reloc", ".debug", ".zdebug", ".stab", ".tls$ZZZ")
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            top = re.match(r"^(\.\S+)(?:\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?\s*$", line)
            if top:
                output, pending = top.group(1), None
                continue
            alone = re.match(r"^ (\.\S+)$", line)
            if alone:
                pending = alone.group(1)
                continue
            match = re.match(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            section = match and (match.group(1) or pending)
            pending = None
            if not section or output is None or output.startswith(not_in_file):
                continue
            size, obj = int(match.group(3), 16), match.group(4).strip()
            if size:
                contributions[obj] = contributions.get(obj, 0) + size
    return contributions


def library_of(path):
    """The archive an object came from, the program's own objects, or the
    code that link-time optimisation compiled (the size-optimised libraries
    and the programs' own files together, in partitions)."""
    if LTO_PARTITION.search(path):
        return "optimised at link time"
    member = re.match(r"^(.*)\(([^()]+)\)$", path)
    if not member:
        return path.replace("\\", "/").rsplit("/", 1)[-1]
    archive = member.group(1).replace("\\", "/").rsplit("/", 1)[-1]
    return "the program's own files" if archive == "objects.a" else archive


def check_size(args):
    program_name = args.program.replace("\\", "/").rsplit("/", 1)[-1]
    sections, file_size = read_sections(args.program)
    size = size_without_resources(sections, file_size)
    budget = args.budget_kib * 1024
    if size <= budget:
        print(f"{program_name}: {size:,} bytes without resources, {budget - size:,} below its budget of "
              f"{args.budget_kib} KB ({section_listing(sections)})")
        return
    print(f"{program_name}: sections {section_listing(sections)}")
    print_largest_parts(args.map)
    fail(f"{program_name} is {size:,} bytes without resources, {size - budget:,} over its budget of "
         f"{args.budget_kib} KB ({budget:,} bytes, set in {args.budget_file}). `./dev sizes` prints the same "
         f"parts for any build (run it on the commit before to see what grew); a library member that came in "
         f"new is named, with what asked for it, under \"Archive member included\" in the map")


def print_largest_parts(map_path):
    """The twelve largest parts of the file by library, each with its four
    largest object files, from the linker's map."""
    contributions = read_map_contributions(map_path)
    if not contributions:
        fail(f"{map_path} places nothing; is it a map of GNU ld's?")
    libraries = {}
    for obj, bytes_ in contributions.items():
        libraries.setdefault(library_of(obj), []).append((bytes_, object_name(obj)))
    print(f"largest parts, from {map_path}:")
    ranked = sorted(libraries.items(), key=lambda item: -sum(b for b, _ in item[1]))
    for library, objects in ranked[:12]:
        objects.sort(reverse=True)
        largest = ", ".join(f"{name} {bytes_:,}" for bytes_, name in objects[:4])
        print(f"  {library:32} {sum(b for b, _ in objects):>8,}  ({largest})")


def print_sections(args):
    program_name = args.program.replace("\\", "/").rsplit("/", 1)[-1]
    sections, file_size = read_sections(args.program)
    print(f"{program_name} sections (bytes):")
    for name, vsize, _ in sections:
        print(f"  {name}\t{vsize}")
    size = size_without_resources(sections, file_size)
    print(f"  file {file_size}, without resources {size}")
    if args.budget_kib is not None:
        budget = args.budget_kib * 1024
        print(f"  budget {budget} ({args.budget_kib} KB), {budget - size} left ({100 * (budget - size) // budget} %)")
    if args.map:
        print_largest_parts(args.map)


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
    runtime = commands.add_parser("exception-runtime")
    runtime.add_argument("program")
    runtime.add_argument("--map", required=True)
    runtime.add_argument("--expect-linked", action="store_true")
    size = commands.add_parser("size")
    size.add_argument("program")
    size.add_argument("--map", required=True)
    size.add_argument("--budget-kib", type=int, required=True)
    size.add_argument("--budget-file", required=True)
    sections = commands.add_parser("sections")
    sections.add_argument("program")
    sections.add_argument("--map")
    sections.add_argument("--budget-kib", type=int)
    args = parser.parse_args()
    {"version": check_version, "vector-code": check_vector_code, "exception-runtime": check_exception_runtime,
     "size": check_size, "sections": print_sections}[args.command](args)


if __name__ == "__main__":
    main()
