#!/bin/sh
# Checks tests/passed-on-retry.sh, which ./dev test uses to name the tests
# that passed only on a retry:
#   passed_on_retry_test.sh <passed-on-retry.sh> <work folder> list|no-log
# list:   from a CTest log, it names each test that failed a run and passed a
#         later one, once, and no other;
# no-log: without the log it fails, says why, and names nothing (an empty
#         list would say that no test was retried).
set -u
script=$1
work=$2
mkdir -p "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$script" ] || fail "no script at $script"

case $3 in
list)
    # Blocks as CTest writes them: output, then the outcome, then the end.
    cat >"$work/LastTest.log" <<'LOG'
1/3 Testing: Steady.Passes
Output:
Test Passed.
"Steady.Passes" end time: Dec 16 05:22 UTC
2/3 Testing: Flaky.PassesOnItsSecondRun
Output:
Expected: true
Test Failed.
"Flaky.PassesOnItsSecondRun" end time: Dec 16 05:22 UTC
2/3 Testing: Flaky.PassesOnItsSecondRun
Test Passed.
"Flaky.PassesOnItsSecondRun" end time: Dec 16 05:22 UTC
3/3 Testing: Broken.FailsTwice
Test Failed.
"Broken.FailsTwice" end time: Dec 16 05:23 UTC
3/3 Testing: Broken.FailsTwice
Test Failed.
"Broken.FailsTwice" end time: Dec 16 05:23 UTC
LOG
    "$script" "$work/LastTest.log" >"$work/out" 2>"$work/err" || fail "exit code $? for a readable log: $(cat "$work/err")"
    [ "$(cat "$work/out")" = "Flaky.PassesOnItsSecondRun" ] ||
        fail "listed [$(cat "$work/out")], expected only Flaky.PassesOnItsSecondRun"
    ;;
no-log)
    rm -f "$work/missing.log"
    if "$script" "$work/missing.log" >"$work/out" 2>"$work/err"; then
        fail "exit code 0 without a log"
    fi
    [ -s "$work/err" ] || fail "nothing said about the missing log"
    [ ! -s "$work/out" ] || fail "a list was printed without a log: $(cat "$work/out")"
    ;;
*)
    fail "unknown case $3"
    ;;
esac
echo "passed-on-retry.sh: $3 ok"
