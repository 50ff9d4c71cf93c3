#!/bin/sh
# Names, one a line, every test that failed a run and then passed a later
# one, read from the log of the last CTest run:
#   tests/passed-on-retry.sh <build>/Testing/Temporary/LastTest.log
# CTest writes each run of a test to that log as a block ending in
# "Test Passed." or "Test Failed." and then '"<name>" end time: ...'; a
# test run again (repeat until-pass) has a block for each run.
if [ $# -ne 1 ]; then
    echo "usage: $0 <LastTest.log>" >&2
    exit 2
fi
# No log means no run was recorded: a list made without it would say "none
# retried" for tests that were never looked at.
if [ ! -f "$1" ]; then
    echo "$0: no CTest log at $1: cannot tell which tests passed only on a retry" >&2
    exit 1
fi
awk '
    /^Test Passed\.$/ { outcome = "passed"; next }
    /^Test Failed\.$/ { outcome = "failed"; next }
    /^".*" end time: / && outcome != "" {
        name = $0
        sub(/^"/, "", name)
        sub(/" end time: .*$/, "", name)
        if (outcome == "failed") {
            failed[name] = 1
        } else if (name in failed && !(name in named)) {
            named[name] = 1
            print name
        }
        outcome = ""
    }
' "$1"
