#!/usr/bin/python3
"""tests/schemas/run_with_schema_check.py SCHEMA_DIR COMMAND [ARG...]

Runs a test program that hands kestravac's JSON to the schema check
(json_documents.h), then validates every document it handed against the
schemas in SCHEMA_DIR (fleet/schemas/) with python3-jsonschema.

The program gets a fresh folder in KESTRAVA_JSON_DOCUMENTS, where each
document is a file N.SCHEMA[.DEFINITION].json: kestravac-status,
kestravac-history, or a definition of one (kestravac-status.lastServiceChange).
A document is refused for a duplicate key as well as for anything its schema
refuses. The exit code is the program's, or 1 when it passed and a document
is refused. Nothing is printed when no document was handed, so that the
program's test listing reaches CTest as it is.

Runs under Debian's /usr/bin/python3 with python3-jsonschema (./dev installs it).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema


def refuse_duplicate_keys(pairs):
    seen = set()
    for key, _ in pairs:
        if key in seen:
            raise ValueError(f"the key {key!r} appears twice in one object")
        seen.add(key)
    return dict(pairs)


def load_schema(schema_dir, name, cache):
    if name not in cache:
        with open(os.path.join(schema_dir, name + ".schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(schema)
        cache[name] = schema
    return cache[name]


def validator_for(schema_dir, file_name, cache):
    """The validator that file_name's N.SCHEMA[.DEFINITION].json names."""
    parts = file_name[:-len(".json")].split(".")
    if len(parts) not in (2, 3) or not parts[0].isdigit():
        raise ValueError(f"{file_name} is not named N.SCHEMA[.DEFINITION].json")
    schema = load_schema(schema_dir, parts[1], cache)
    if len(parts) == 3:
        if parts[2] not in schema.get("definitions", {}):
            raise ValueError(f"{parts[1]}.schema.json has no definition {parts[2]!r}")
        # The definition, with the schema's definitions for its references.
        schema = {"$ref": "#/definitions/" + parts[2], "definitions": schema["definitions"]}
    return jsonschema.Draft7Validator(schema)


def check(schema_dir, folder):
    """(documents, refusals): the count of documents and what was refused."""
    names = sorted(os.listdir(folder), key=lambda n: (len(n.split(".")[0]), n))
    refusals = []
    cache = {}
    for name in names:
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            validator = validator_for(schema_dir, name, cache)
            document = json.loads(text, object_pairs_hook=refuse_duplicate_keys)
        except (ValueError, OSError) as error:
            refusals.append(f"{name}: {error}\n{text}")
            continue
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
        if errors:
            said = "\n".join(f"  at /{'/'.join(str(p) for p in e.absolute_path)}: {e.message}" for e in errors)
            refusals.append(f"{name} does not match its schema:\n{said}\n{text}")
    return len(names), refusals


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    schema_dir, command = sys.argv[1], sys.argv[2:]
    folder = tempfile.mkdtemp(prefix="kestrava-json-")
    try:
        status = subprocess.call(command, env=dict(os.environ, KESTRAVA_JSON_DOCUMENTS=folder))
        sys.stdout.flush()
        documents, refusals = check(schema_dir, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if documents == 0:
        return status
    for refusal in refusals:
        print(f"schema check: FAIL: {refusal}")
    print(f"schema check: {documents - len(refusals)} of {documents} JSON documents match their schemas "
          f"({os.path.abspath(schema_dir)})")
    if refusals and status == 0:
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
