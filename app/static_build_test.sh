#!/bin/sh
# The Release program as it is shipped: one position-independent file
# linked to the shared C library and libical, with the sound process's program
# beside it, giving for every example file, month 0 and
# the days ahead, the same plain text byte for byte as the build the other
# tests ran (linked as usual), and the same --help.
# Usage: static_build_test.sh RELEASE_PROGRAM TESTED_PROGRAM EXAMPLES_DIR
release=$(realpath "$1") tested=$(realpath "$2") examples=$3
status=0
fail() { echo "$*"; status=1; }

headers=$(readelf -lW "$release") || exit 1
readelf -dW "$release" | grep -q 'NEEDED.*libical' || fail "$release does not use the shared libical"
echo "$headers" | grep -q 'DYN (' || fail "$release is not position-independent"
[ -x "$(dirname "$release")/festiva4-suono" ] || fail "no sound program beside $release"

out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
cd "$examples" || exit 1
for file in *; do
  for arguments in "$file 0" "--giorni 366 $file"; do
    # shellcheck disable=SC2086
    "$release" $arguments </dev/null >"$out/release" 2>&1
    r=$?
    # shellcheck disable=SC2086
    "$tested" $arguments </dev/null >"$out/tested" 2>&1
    t=$?
    [ $r -eq $t ] || fail "$arguments: exit $r, the tested build $t"
    cmp -s "$out/release" "$out/tested" || fail "$arguments: another text than the tested build's"
    [ -s "$out/release" ] || fail "$arguments: no text"
  done
done
"$release" --help >"$out/release" 2>&1
"$tested" --help >"$out/tested" 2>&1
cmp -s "$out/release" "$out/tested" || fail "--help differs"
[ $status -eq 0 ] && echo "the release program gives the tested build's texts"
exit $status
