#!/bin/bash
# Checks cmake/wine-emulator.sh, through which CTest runs every Windows test
# program, with a stand-in for Wine's loader that behaves as the case says:
#   wine_emulator_test.sh <wine-emulator.sh> <work folder> CASE
# start-fails-once: Wine fails the first start (no program output, Wine's
#         message on stderr), the second runs: the emulator starts it once
#         more, exits 0, says so with Wine's message, and names the program
#         and its arguments in the KESTRAVA_WINE_START_RETRIES list;
# test-fails: the program ran (its banner) and failed: one start only, its
#         exit code, nothing named;
# start-fails-twice: two starts, no more, and the second's exit code.
set -u
emulator=$1 work=$2 case=$3
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$emulator" ] || fail "no emulator at $emulator"

# The stand-in loader: counts its starts; behaves by the case and the count.
cat >"$work/loader" <<'LOADER'
#!/bin/bash
starts=$(( $(cat "$WORK/starts" 2>/dev/null || echo 0) + 1 ))
echo "$starts" >"$WORK/starts"
case "$CASE:$starts" in
start-fails-once:1|start-fails-twice:*)
    echo "wine: could not load kernel32.dll, status c0000135" >&2
    exit 53 ;;
test-fails:*)
    echo "Running main() from gtest_main.cc"
    echo "[  FAILED  ] Some.Test"
    exit 1 ;;
*)
    echo "Running main() from gtest_main.cc"
    echo "[  PASSED  ] 1 test."
    exit 0 ;;
esac
LOADER
chmod +x "$work/loader"

retries=$work/retries.txt
output=$(WORK=$work CASE=$case KESTRAVA_WINE_SESSION=1 WINEPREFIX=$work/prefix KESTRAVA_TEST_WINE_LOADER=$work/loader \
    KESTRAVA_WINE_START_RETRIES=$retries bash "$emulator" /build/tests/some_tests.exe --gtest_filter=Some.Test 2>&1)
status=$?
starts=$(cat "$work/starts" 2>/dev/null || echo 0)
case $case in
start-fails-once)
    [ "$status" -eq 0 ] || fail "exit $status after a second start that passed: $output"
    [ "$starts" -eq 2 ] || fail "$starts starts, not 2"
    grep -q "Wine did not start some_tests.exe (exit 53.*could not load kernel32.dll" <<<"$output" ||
        fail "the emulator did not say, with Wine's message, that Wine failed the start: $output"
    grep -q "^some_tests.exe --gtest_filter=Some.Test: Wine did not start .*could not load kernel32.dll" "$retries" 2>/dev/null ||
        fail "the retry list does not name the start with Wine's message: $(cat "$retries" 2>/dev/null)"
    ;;
test-fails)
    [ "$status" -eq 1 ] || fail "exit $status, not the program's 1"
    [ "$starts" -eq 1 ] || fail "a program that ran and failed was started $starts times"
    [ ! -s "$retries" ] || fail "a failed test is on the retry list: $(cat "$retries")"
    ;;
start-fails-twice)
    [ "$status" -eq 53 ] || fail "exit $status, not the second start's 53"
    [ "$starts" -eq 2 ] || fail "$starts starts, not 2"
    ;;
*) fail "no case $case" ;;
esac
echo "wine-emulator $case: as expected"
