#!/bin/sh
# `make uninstall`: removes what `make install` wrote under the same DESTDIR
# and PREFIX, from the manifest install.sh kept, and nothing else: the files
# it wrote (never one that belongs to an installed Debian package, such as
# the festiva4 package's own), then the folders it created, when empty.
# Usage: uninstall.sh DESTDIR PREFIX MANIFEST_DIR
set -eu
destdir=$1 prefix=$2 manifests=$3

. "$(dirname "$0")/manifest.sh"
manifest=$(manifest_path "$manifests" "$destdir" "$prefix")
if [ ! -f "$manifest" ]; then
  echo "Nothing to remove: make install left no manifest for DESTDIR=$destdir PREFIX=$prefix"
  exit 0
fi

grep '^f ' "$manifest" | cut -c3- | while read -r file; do
  if ${DPKG_QUERY:-dpkg-query} -S "$file" >/dev/null 2>&1; then
    echo "Kept $file: it belongs to an installed package"
  elif [ -e "$file" ] || [ -L "$file" ]; then
    rm -f "$file" && echo "Removed $file"
  fi
done
# Deepest first, so that a folder is empty when its turn comes.
grep '^d ' "$manifest" | cut -c3- | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- |
  while read -r dir; do
    rmdir "$dir" 2>/dev/null || true
  done
rm -f "$manifest"
