#!/usr/bin/python3
"""tests/schemas/check_guide_keys.py GUIDE SCHEMA_DIR

The administrator's guide and the schemas of kestravac's JSON name the same
keys. Under the guide's "### JSON keys" heading, each "#### " heading that
names `kestravac status --json` or `kestravac history --json` is followed by
a table whose first column names key paths in backticks (one or more per
row): `policy.key_exists`, `notes[].code` (an element of an array),
`policy.values.<name>` (each key of an object keyed by name). The same paths
are read from the schema (properties, items, additionalProperties, through
references and oneOf). Every difference is named; exit 1 when there is one.
"""
import json
import os
import re
import sys

SCHEMAS = {"kestravac status --json": "kestravac-status", "kestravac history --json": "kestravac-history"}


def guide_tables(text):
    """{schema name: [(line number, cell text)]} of the JSON keys section."""
    tables = {}
    in_section = False
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        heading = re.match(r"^(#+) ", line)
        if heading:
            level = len(heading.group(1))
            if level <= 3:
                in_section = line.strip() == "### JSON keys"
                current = None
            elif in_section:
                current = next((schema for words, schema in SCHEMAS.items() if f"`{words}`" in line), None)
                if current:
                    tables.setdefault(current, [])
            continue
        if current and line.startswith("|"):
            first = line.split("|")[1].strip()
            if first in ("key", "") or set(first) <= set("-: "):
                continue  # the table's heading and rule
            tables[current].append((number, first))
    return tables


def guide_paths(rows):
    paths = {}
    problems = []
    for number, cell in rows:
        named = re.findall(r"`([^`]+)`", cell)
        if not named:
            problems.append(f"line {number}: the row names no key in backticks: {cell}")
        for path in named:
            if path in paths:
                problems.append(f"line {number}: `{path}` is named twice (first on line {paths[path]})")
            paths.setdefault(path, number)
    return paths, problems


def schema_paths(schema):
    root = schema
    found = set()

    def resolve(node):
        while "$ref" in node:
            ref = node["$ref"]
            if not ref.startswith("#/"):
                raise ValueError(f"a reference outside the schema: {ref}")
            node = root
            for part in ref[2:].split("/"):
                node = node[part]
        return node

    def walk(node, path):
        node = resolve(node)
        for keyword in ("oneOf", "anyOf", "allOf"):
            for branch in node.get(keyword, []):
                walk(branch, path)
        for key, sub in node.get("properties", {}).items():
            child = f"{path}.{key}" if path else key
            found.add(child)
            walk(sub, child)
        extra = node.get("additionalProperties")
        if isinstance(extra, dict):
            child = f"{path}.<name>" if path else "<name>"
            found.add(child)
            walk(extra, child)
        items = node.get("items")
        if isinstance(items, dict):
            walk(items, path + "[]")

    walk(schema, "")
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    guide, schema_dir = sys.argv[1], sys.argv[2]
    with open(guide, encoding="utf-8") as f:
        tables = guide_tables(f.read())
    failures = []
    for words, name in SCHEMAS.items():
        with open(os.path.join(schema_dir, name + ".schema.json"), encoding="utf-8") as f:
            in_schema = schema_paths(json.load(f))
        if name not in tables:
            failures.append(f"{guide} has no table of `{words}` under \"### JSON keys\"")
            continue
        in_guide, problems = guide_paths(tables[name])
        failures += [f"{guide}: {problem}" for problem in problems]
        for path in sorted(in_schema - in_guide.keys()):
            failures.append(f"`{path}` is in {name}.schema.json but not in the guide's table of `{words}`")
        for path in sorted(in_guide.keys() - in_schema):
            failures.append(f"{guide}:{in_guide[path]}: `{path}` is in the guide's table of `{words}` "
                            f"but not in {name}.schema.json")
        if not failures:
            print(f"{name}.schema.json and the guide name the same {len(in_schema)} keys")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
