#!/bin/sh
# Checks tests/devtools/check_include_layers.py on small planted trees:
#   include_layers_test.sh <check_include_layers.py> <work folder> CASE
# stacked:  folders that include only downwards pass;
# cycle:    a unit that includes, through another, one that includes it
#           back fails, naming the cycle (also inside one folder, where the
#           order of folders cannot see it);
# upwards:  a unit that includes one of a folder above its own fails;
# unlisted: a folder missing from the order fails;
# comment:  a path in a comment is no include.
set -u
check=$1
work=$2/$3
rm -rf "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
unit() {  # unit <path without extension> <included unit>...
    mkdir -p "$work/$(dirname "$1")"
    path=$1
    shift
    : >"$work/$path.h"
    echo "#include \"$path.h\"" >"$work/$path.cpp"
    for dep in "$@"; do
        echo "#include \"$dep.h\"" >>"$work/$path.h"
    done
}
# The stacked tree every case starts from: low <- mid <- top.
unit lib/low/a
unit lib/mid/b lib/low/a
unit lib/top/c lib/mid/b lib/low/a

run() {
    python3 "$check" "$work" lib "$@" >"$work.out" 2>&1
}
expect_fail() {  # expect_fail <text the output must hold> <order>...
    text=$1
    shift
    if run "$@"; then
        fail "passed a tree it should refuse: $(cat "$work.out")"
    fi
    grep -qF -- "$text" "$work.out" || fail "did not say '$text': $(cat "$work.out")"
}

case $3 in
stacked)
    run low mid top || fail "refused a stacked tree: $(cat "$work.out")"
    ;;
cycle)
    # Inside one folder: c2 includes c3, whose source file includes c2.
    unit lib/top/c2 lib/top/c3
    unit lib/top/c3
    echo '#include "lib/top/c2.h"' >>"$work/lib/top/c3.cpp"
    expect_fail "lib/top/c2 -> lib/top/c3 -> lib/top/c2" low mid top
    ;;
upwards)
    echo '#include "lib/top/c.h"' >>"$work/lib/low/a.cpp"
    expect_fail "lib/low/a includes lib/top/c: lib/top stacks above lib/low" low mid top
    ;;
unlisted)
    expect_fail "lib/mid is not in the order" low top
    ;;
comment)
    echo '// the caller (lib/top/c.h) wants this: #include "lib/top/c.h"' >>"$work/lib/low/a.h"
    run low mid top || fail "took a comment for an include: $(cat "$work.out")"
    ;;
*)
    fail "unknown case $3"
    ;;
esac
