#!/usr/bin/python3
"""tests/release/check_sbom_faults.py BUILD_DIR SCHEMA_DIR WORKDIR

The bill of materials and its check on the release build's own programs
and maps (the archive and the installer package made here from them, as
./dev package makes them):
  - written twice from the same inputs, it is the same bytes, and the
    check passes;
  - with one more program on the program list that neither the archive nor
    the installer package carries, the check fails and names it;
  - with an archive that also carries an installer-only program, the check
    fails and names it;
  - with a linked file's component taken out, the check fails and names it;
  - against a map in which the program links one more toolchain library
    (libssp.a), the check fails and names it;
  - the writer refuses a linked library that release/third_party.json does
    not declare (libquadmath.a, of a declared package but under other
    terms), one of a package it does not declare, and one that no package
    owns.
Exit code 77: the schema or python3-jsonschema is missing.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release"))
import linked_inputs  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
failures = []


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def expect(result, ok, says, what):
    output = result.stdout + result.stderr
    if (result.returncode == 0) != ok or says not in output:
        failures.append(f"{what}: exit {result.returncode}, expected {'success' if ok else 'failure'} "
                        f"saying {says!r}:\n{output.strip()}")
    else:
        print(f"ok: {what}")


def with_extra_member(source, target, archive, member, program):
    """A copy of the map in which the program also takes a member of another archive."""
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    lines[2:2] = [f"{archive}({member})\n", f"                              {program} (__extra)\n"]
    with open(target, "w", encoding="utf-8") as f:
        f.writelines(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, schema_dir, work = (os.path.abspath(a) for a in sys.argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    maps = os.path.join(work, "maps")
    os.makedirs(maps)
    listing = os.path.join(build, "release-programs.txt")
    installer_only = os.path.join(build, "release-installer-only.txt")
    with open(listing, encoding="utf-8") as f:
        programs = [line.strip() for line in f if line.strip()]
    for program in programs:
        name = os.path.splitext(os.path.basename(program))[0] + ".map"
        shutil.copy(os.path.join(build, name), maps)
    table = os.path.join(ROOT, "release", "third_party.json")
    make_sbom = [sys.executable, os.path.join(ROOT, "release", "make_sbom.py")]
    notices, archive, installer = (os.path.join(work, n) for n in ("NOTICES.txt", "Kestrava.zip", "Kestrava.msi"))
    common = ["--programs", listing, "--maps-dir", maps, "--table", table]

    result = run(*make_sbom, "notices", *common, "--output", notices)
    if result.returncode != 0:
        sys.exit(f"make_sbom.py notices failed: {result.stdout}{result.stderr}")

    def make_archive(output, only=installer_only):
        result = run(sys.executable, os.path.join(ROOT, "release", "make_release_zip.py"), "--programs", listing,
                     "--installer-only", only, "--readme", os.path.join(ROOT, "README.md"),
                     "--admin-guide", os.path.join(ROOT, "docs", "admin-guide.md"),
                     "--license", os.path.join(ROOT, "release", "LICENSE.txt"), "--notices", notices,
                     "--fleet", os.path.join(ROOT, "fleet"), "--output", output, "--date", "946684800")
        if result.returncode != 0:
            sys.exit(f"make_release_zip.py failed: {result.stdout}{result.stderr}")

    make_archive(archive)
    with open(os.path.join(build, "release-help-link.txt"), encoding="utf-8") as f:
        help_link = f.read().strip()
    result = run(sys.executable, os.path.join(ROOT, "release", "make_msi.py"), "--archive", archive,
                 "--programs", listing, "--installer-only", installer_only,
                 "--wxs", os.path.join(ROOT, "release", "Kestrava.wxs"),
                 "--icon", os.path.join(ROOT, "res", "pictures", "kestrava.ico"), "--version", "1.0",
                 "--help-link", help_link, "--date", "946684800", "--output", installer)
    if result.returncode != 0:
        sys.exit(f"make_msi.py failed: {result.stdout}{result.stderr}")

    def write_bom(output, maps_dir=maps, programs_listing=listing):
        return run(*make_sbom, "bom", "--programs", programs_listing, "--maps-dir", maps_dir, "--table", table,
                   "--archive", archive, "--installer", installer, "--version", "1.0", "--date", "946684800",
                   "--output", output)

    def check(sbom, maps_dir=maps, programs_listing=listing, archive_file=archive):
        return run(sys.executable, os.path.join(ROOT, "tests", "release", "check_sbom.py"), "--sbom", sbom,
                   "--schema-dir", schema_dir, "--programs", programs_listing, "--installer-only", installer_only,
                   "--maps-dir", maps_dir, "--archive", archive_file, "--installer", installer)

    first, second = os.path.join(work, "first.cdx.json"), os.path.join(work, "second.cdx.json")
    for output in (first, second):
        result = write_bom(output)
        if result.returncode != 0:
            sys.exit(f"make_sbom.py bom failed: {result.stdout}{result.stderr}")
    with open(first, "rb") as a, open(second, "rb") as b:
        if a.read() != b.read():
            failures.append("two bills of materials from the same inputs differ")
    result = check(first)
    if result.returncode == 77:
        print(result.stdout.strip())
        sys.exit(77)
    expect(result, True, "match the maps", "the bill of materials of the build passes its check")

    # One more program on the list, which no release tool packs: a copy of
    # a shipped one under a name of its own, its map beside the others.
    extra_dir = os.path.join(work, "extra")
    os.makedirs(extra_dir)
    extra = os.path.join(extra_dir, "KestravaExtra.exe")
    shutil.copy(programs[0], extra)
    extra_maps = os.path.join(work, "maps-extra")
    shutil.copytree(maps, extra_maps)
    shutil.copy(os.path.join(maps, os.path.splitext(os.path.basename(programs[0]))[0] + ".map"),
                os.path.join(extra_maps, "KestravaExtra.map"))
    extra_listing = os.path.join(work, "programs-extra.txt")
    with open(extra_listing, "w", encoding="utf-8") as f:
        f.write("".join(f"{p}\n" for p in programs + [extra]))
    with_extra = os.path.join(work, "with-extra-program.cdx.json")
    result = write_bom(with_extra, extra_maps, extra_listing)
    if result.returncode != 0:
        sys.exit(f"make_sbom.py bom failed: {result.stdout}{result.stderr}")
    expect(check(with_extra, extra_maps, extra_listing), False,
           f"KestravaExtra.exe is not in {archive} (it is in neither the archive nor the installer package)",
           "a program that neither the archive nor the installer package carries")

    # An archive that carries the installer-only programs too.
    with open(installer_only, encoding="utf-8") as f:
        only_names = [line.strip() for line in f if line.strip()]
    if not only_names:
        failures.append(f"{installer_only} lists no program: the installer-only case checks nothing")
    else:
        nothing_only = os.path.join(work, "installer-only-none.txt")
        open(nothing_only, "w").close()
        archive_with_all = os.path.join(work, "Kestrava-all.zip")
        make_archive(archive_with_all, nothing_only)
        expect(check(first, archive_file=archive_with_all), False,
               f"{only_names[0]} is in {archive_with_all}, but only the installer package may carry it",
               "an installer-only program in the archive")

    # A linked file's component taken out (and every mention of it).
    with open(first, encoding="utf-8") as f:
        document = json.load(f)
    removed = None
    for package in document["components"]:
        for nested in list(package.get("components", [])):
            if nested["name"] == "libmingwex.a":
                package["components"].remove(nested)
                removed = nested["bom-ref"]
    for dependency in document["dependencies"]:
        dependency["dependsOn"] = [r for r in dependency["dependsOn"] if r != removed]
    if removed is None:
        failures.append("the programs link no libmingwex.a: choose another file to take out")
    without = os.path.join(work, "without-component.cdx.json")
    with open(without, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2)
    expect(check(without), False, "links libmingwex.a", "a component taken out of the bill of materials")

    # A program that links one more toolchain library than the bill says:
    # one from the folder of the compiler's own libgcc.a.
    program = os.path.basename(programs[-1])
    program_map = os.path.splitext(program)[0] + ".map"
    gcc_libraries = next(os.path.dirname(p) for p in linked_inputs.third_party_inputs(
        os.path.join(maps, program_map), maps) if p.endswith("/libgcc.a"))
    more = os.path.join(work, "maps-more")
    shutil.copytree(maps, more)
    with_extra_member(os.path.join(maps, program_map), os.path.join(more, program_map),
                      f"{gcc_libraries}/libssp.a", "ssp.o", program)
    expect(check(first, more), False, "links libssp.a", "a library linked but not in the bill of materials")

    # The writer: libraries whose terms are not on record.
    unowned = os.path.join(work, "libextra.a")
    with open(unowned, "wb") as f:
        f.write(b"!<arch>\n")
    for library, says in ((f"{gcc_libraries}/libquadmath.a", "does not declare"),
                          ("/usr/lib/x86_64-linux-gnu/libc_nonshared.a", "of the package libc6-dev"),
                          (unowned, "no installed Debian package owns")):
        undeclared = os.path.join(work, "maps-undeclared")
        shutil.rmtree(undeclared, ignore_errors=True)
        shutil.copytree(maps, undeclared)
        with_extra_member(os.path.join(maps, program_map), os.path.join(undeclared, program_map),
                          library, "member.o", program)
        expect(write_bom(os.path.join(work, "undeclared.cdx.json"), undeclared), False, says,
               f"the writer given {os.path.basename(library)}, whose terms are not declared")

    for failure in failures:
        print(f"FAIL: {failure}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
