#!/bin/sh
# `make install`: the install rules of a build run into DESTDIR and PREFIX,
# and a manifest of this install kept apart from CMake's own (which `make
# deb` rewrites): every file written, and every folder the install created
# because it was not there. `make uninstall` (uninstall.sh) reads it back.
# Usage: install.sh BUILD_DIR DESTDIR PREFIX MANIFEST_DIR
set -eu
build=$1 destdir=$2 prefix=$3 manifests=$4

. "$(dirname "$0")/manifest.sh"
manifest=$(manifest_path "$manifests" "$destdir" "$prefix")

# The same rules into an empty folder first: what they make, folder by
# folder, tells which folders the real install is about to create.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
created=$(cd "$stage" && find . -mindepth 1 -type d | sed 's/^\.//' | while read -r dir; do
  [ -d "$destdir$dir" ] || echo "d $destdir$dir"
done)

DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"

mkdir -p "$manifests"
{
  echo "# festiva4 make install, DESTDIR=$destdir PREFIX=$prefix"
  # CMake's list names the files without DESTDIR and ends without a line end.
  awk -v destdir="$destdir" '{ print "f " destdir $0 }' "$build/install_manifest.txt"
  [ -z "$created" ] || echo "$created"
  # A second install over the first keeps what the first created.
  [ ! -f "$manifest" ] || grep '^[fd] ' "$manifest"
} | awk '!seen[$0]++' >"$manifest.new"
mv "$manifest.new" "$manifest"
