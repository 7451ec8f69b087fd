#!/bin/sh
# `make install` then `make uninstall` (the scripts they run) on this build:
# the uninstall removes exactly what the install wrote under the same
# DESTDIR and PREFIX, even after `make deb` has rewritten CMake's own
# manifest, and nothing else: files and folders that were there before, an
# install under another PREFIX, and files an installed package owns stay.
# Usage: uninstall_test.sh CPACK BUILD_DIR SOURCE_DIR
cpack=$1 build=$2 source=$3
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; status=1; }
status=0
manifests=$tmp/manifests
install() { "$source/packaging/install.sh" "$build" "$1" "$2" "$manifests" >/dev/null || fail "install $1 $2"; }
uninstall() { "$source/packaging/uninstall.sh" "$1" "$2" "$manifests" >/dev/null || fail "uninstall $1 $2"; }
contents() { (cd "$1" && find . -mindepth 1 | sort); }

# Into an empty DESTDIR, with the package built in between: empty again.
mkdir "$tmp/a"
install "$tmp/a" /usr/local
[ -x "$tmp/a/usr/local/bin/festiva4" ] || fail "not installed"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb" >/dev/null 2>&1 || fail "cpack"
uninstall "$tmp/a" /usr/local
[ -z "$(contents "$tmp/a")" ] || fail "left in DESTDIR: $(contents "$tmp/a")"

# What was there before stays: a file of the user's, a folder that existed
# empty, and another install under another PREFIX.
mkdir -p "$tmp/b/usr/local/bin" "$tmp/b/usr/local/share/man/man1"
echo mio >"$tmp/b/usr/local/bin/mio"
install "$tmp/b" /opt/altro
before=$(contents "$tmp/b")
install "$tmp/b" /usr/local
install "$tmp/b" /usr/local  # twice: the second keeps what the first created
uninstall "$tmp/b" /usr/local
[ "$(contents "$tmp/b")" = "$before" ] || fail "after the uninstall: $(contents "$tmp/b") instead of $before"
uninstall "$tmp/b" /opt/altro
[ "$(contents "$tmp/b")" = "$(printf '%s\n' ./usr ./usr/local ./usr/local/bin ./usr/local/bin/mio \
  ./usr/local/share ./usr/local/share/man ./usr/local/share/man/man1)" ] || fail "left: $(contents "$tmp/b")"

# A file that an installed package owns is never removed.
mkdir "$tmp/c"
install "$tmp/c" /usr
cat >"$tmp/dpkg-query" <<END
#!/bin/sh
[ "\$2" = "$tmp/c/usr/bin/festiva4" ]
END
chmod +x "$tmp/dpkg-query"
DPKG_QUERY=$tmp/dpkg-query "$source/packaging/uninstall.sh" "$tmp/c" /usr "$manifests" >"$tmp/out" || fail "uninstall"
[ -x "$tmp/c/usr/bin/festiva4" ] || fail "a package's file was removed"
grep -q "Kept $tmp/c/usr/bin/festiva4" "$tmp/out" || fail "no word of the kept file: $(cat "$tmp/out")"
[ ! -e "$tmp/c/usr/share/doc/festiva4/FESTIVA4.DOC" ] || fail "the document stayed"

# Nothing installed there: nothing to do, and said so.
"$source/packaging/uninstall.sh" "$tmp/nessuno" /usr/local "$manifests" | grep -q "Nothing to remove" ||
  fail "no word when nothing was installed"
exit $status
