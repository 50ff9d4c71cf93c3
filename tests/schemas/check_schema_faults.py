#!/usr/bin/python3
"""tests/schemas/check_schema_faults.py

The schema check of kestravac's JSON and the check that the guide and the
schemas name the same keys, each seen passing on what is right and failing,
naming the fault, on what is not:
  - run_with_schema_check.py passes the samples (status-sample.json,
    history-sample.json) and the program's own exit code, and refuses a
    document with a key renamed, a key missing, a value of the wrong type,
    an unknown note code, a key given twice, a service entry with an action,
    or a file name that names no schema;
  - check_guide_keys.py fails for a guide without one of the keys and for a
    schema with a key renamed.
Runs under Debian's /usr/bin/python3 with python3-jsonschema.
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCHEMAS = os.path.join(ROOT, "fleet", "schemas")
GUIDE = os.path.join(ROOT, "docs", "admin-guide.md")

# Stands for a test program: copies a file into the check's folder under the
# name given, then exits with the code given.
HANDS_ONE = ("import os, shutil, sys; "
             "shutil.copy(sys.argv[1], os.path.join(os.environ['KESTRAVA_JSON_DOCUMENTS'], sys.argv[2])); "
             "sys.exit(int(sys.argv[3]))")

failures = []


def sample(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return json.load(f)


def run_check(work, text, file_name, exit_code=0):
    document = os.path.join(work, "document.json")
    with open(document, "w", encoding="utf-8") as f:
        f.write(text)
    said = subprocess.run([sys.executable, os.path.join(HERE, "run_with_schema_check.py"), SCHEMAS,
                           sys.executable, "-c", HANDS_ONE, document, file_name, str(exit_code)],
                          capture_output=True, text=True)
    return said.returncode, said.stdout + said.stderr


def expect(case, returncode, said, code, words):
    if returncode != code or words not in said:
        failures.append(f"{case}: exit {returncode} (expected {code}), without \"{words}\" in:\n{said}")
    else:
        print(f"ok: {case}")


def refused(work, case, document, file_name, words):
    text = document if isinstance(document, str) else json.dumps(document)
    returncode, said = run_check(work, text, file_name)
    expect(case, returncode, said, 1, words)


def validation_faults(work):
    status, history = sample("status-sample.json"), sample("history-sample.json")
    returncode, said = run_check(work, json.dumps(status), "1.kestravac-status.json")
    expect("the status sample", returncode, said, 0, "1 of 1 JSON documents match their schemas")
    returncode, said = run_check(work, json.dumps(history), "1.kestravac-history.json")
    expect("the history sample", returncode, said, 0, "1 of 1 JSON documents match their schemas")
    returncode, said = run_check(work, json.dumps(status["last_service_change"]),
                                 "1.kestravac-status.lastServiceChange.json")
    expect("a definition of the status schema", returncode, said, 0, "1 of 1 JSON documents match")
    returncode, said = run_check(work, json.dumps(status), "1.kestravac-status.json", exit_code=3)
    expect("the program's own exit code", returncode, said, 3, "1 of 1 JSON documents match")

    renamed = copy.deepcopy(status)
    renamed["guard"]["putbacks"] = renamed["guard"].pop("put_backs")
    refused(work, "a key renamed", renamed, "1.kestravac-status.json", "'putbacks' was unexpected")

    missing = copy.deepcopy(history)
    del missing["entries"][1]["sid"]
    refused(work, "a key missing", missing, "1.kestravac-history.json", "at /entries/1: 'sid' is a required property")

    wrong_type = copy.deepcopy(status)
    wrong_type["policy"]["registry_view"] = "64"
    refused(work, "a value of the wrong type", wrong_type, "1.kestravac-status.json", "at /policy/registry_view:")

    unknown_note = copy.deepcopy(status)
    unknown_note["notes"][0]["code"] = "policy-off"
    refused(work, "an unknown note code", unknown_note, "1.kestravac-status.json", "at /notes/0/code:")

    twice = json.dumps(status).replace('"status": "disabled"', '"status": "disabled", "status": "enabled"', 1)
    refused(work, "a key given twice", twice, "1.kestravac-status.json", "the key 'status' appears twice")

    service_action = copy.deepcopy(history)
    service_action["entries"][0]["action"] = "disable"
    refused(work, "a service entry with an action", service_action, "1.kestravac-history.json", "at /entries/0:")

    refused(work, "a file name that names no schema", status, "1.status.json", "status.schema.json")


def guide_faults(work):
    def check(guide, schema_dir):
        said = subprocess.run([sys.executable, os.path.join(HERE, "check_guide_keys.py"), guide, schema_dir],
                              capture_output=True, text=True)
        return said.returncode, said.stdout + said.stderr

    returncode, said = check(GUIDE, SCHEMAS)
    expect("the guide and the schemas", returncode, said, 0, "name the same")

    with open(GUIDE, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    guide = os.path.join(work, "admin-guide.md")
    with open(guide, "w", encoding="utf-8") as f:
        f.writelines(line for line in lines if not line.startswith("| `guard.put_backs` |"))
    returncode, said = check(guide, SCHEMAS)
    expect("a key missing from the guide", returncode, said, 1,
           "`guard.put_backs` is in kestravac-status.schema.json but not in the guide")

    schemas = os.path.join(work, "schemas")
    shutil.copytree(SCHEMAS, schemas)
    path = os.path.join(schemas, "kestravac-history.schema.json")
    with open(path, encoding="utf-8") as f:
        schema = json.load(f)
    item = schema["properties"]["searches"]["items"]["properties"]
    item["records_read"] = item.pop("records_scanned")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(schema, f)
    returncode, said = check(GUIDE, schemas)
    expect("a key renamed in the schema", returncode, said, 1,
           "`searches[].records_scanned` is in the guide's table of `kestravac history --json` but not in")


def main():
    work = tempfile.mkdtemp(prefix="kestrava-schema-faults-")
    try:
        validation_faults(work)
        guide_faults(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print("schema checks: each planted fault is caught")
    return 0


if __name__ == "__main__":
    sys.exit(main())
