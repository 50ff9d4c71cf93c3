#!/usr/bin/env python3
"""Checks that the folders of one source folder stack in a given order.

    check_include_layers.py <root> <folder> <layer>...

A unit is a header and its source file (status/machine_facts.h and .cpp).
A unit depends on every unit of <folder> whose header one of its two files
includes. The check fails when
  - a unit includes, through others, one that includes it back (the cycle
    is printed), or
  - a unit includes one of a folder above its own in the order <layer>...
    (bottom first), or
  - a subfolder of <folder> is not in the order, or the order names one
    that is not there.
Only #include lines count; a path in a comment is no dependency.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_units(root, folder):
    units = {}  # "update/status/machine_facts" -> set of included units
    base = os.path.join(root, folder)
    for dirpath, _, names in os.walk(base):
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext not in ('.h', '.cpp'):
                continue
            path = os.path.join(dirpath, name)
            unit = os.path.relpath(os.path.join(dirpath, stem), root).replace(os.sep, '/')
            deps = units.setdefault(unit, set())
            with open(path, encoding='utf-8') as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m and m.group(1).startswith(folder + '/'):
                        deps.add(os.path.splitext(m.group(1))[0])
    for unit, deps in units.items():
        deps.discard(unit)
        deps.intersection_update(units.keys())
    return units


def find_cycle(units):
    """One cycle of units as a list (first == last), or None."""
    state = {}  # unit -> 1 on the path, 2 done
    path = []

    def visit(unit):
        state[unit] = 1
        path.append(unit)
        for dep in sorted(units[unit]):
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        path.pop()
        state[unit] = 2
        return None

    for unit in sorted(units):
        if unit not in state:
            found = visit(unit)
            if found:
                return found
    return None


def subfolder(folder, unit):
    rest = unit[len(folder) + 1:]
    return rest.split('/')[0] if '/' in rest else ''


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, folder, order = argv[1], argv[2].rstrip('/'), argv[3:]
    units = read_units(root, folder)
    if not units:
        print(f'no units under {folder}/', file=sys.stderr)
        return 1
    faults = []
    cycle = find_cycle(units)
    if cycle:
        faults.append('a unit includes, through others, one that includes it back: ' + ' -> '.join(cycle))
    present = sorted({subfolder(folder, u) for u in units})
    for name in present:
        if name not in order:
            faults.append(f'{folder}/{name or "."} is not in the order of folders')
    for name in order:
        if name not in present:
            faults.append(f'the order names {folder}/{name}, which holds no unit')
    rank = {name: i for i, name in enumerate(order)}
    for unit in sorted(units):
        own = subfolder(folder, unit)
        for dep in sorted(units[unit]):
            other = subfolder(folder, dep)
            if own in rank and other in rank and rank[other] > rank[own]:
                faults.append(f'{unit} includes {dep}: {folder}/{other} stacks above {folder}/{own}')
    if faults:
        for fault in faults:
            print('FAIL: ' + fault, file=sys.stderr)
        return 1
    print(f'{folder}/: {len(units)} units, no cycle; folders stack from the bottom as ' + ', '.join(order))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
