#!/bin/sh
# `make deb` in small: CPack builds the Debian package from this build's
# install rules; the package must be festiva4, depend on the shared
# libraries the program links (found by dpkg-shlibdeps), recommend the
# sound library loaded at the first tone and the calendar library loaded
# for --formato ics, and hold one program, the man
# page, the document, the example files (byte for byte as in the sources),
# the copyright file and the changelog; lintian must find no error and no
# warning in it, and it must install, run and be removed cleanly (by dpkg,
# into a root of its own whose database is a copy of the system's). As root
# only: otherwise, once every other check has passed, the test reports
# itself skipped (exit 77).
# HARDENED is ON for a build with Debian's hardening flags (not sanitized):
# its program must then also be fortified and bound at start-up.
# Usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR HARDENED [LINTIAN]
cpack=$1 build=$2 source=$3 hardened=$4 lintian=${5:-}
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
fail() { echo "$*"; status=1; }
status=0

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
set -- "$out"/festiva4_*.deb
[ -f "$1" ] || { echo "no festiva4_*.deb made:"; ls "$out"; exit 1; }
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = festiva4 ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libutf8proc2; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
for library in libasound2 libical3; do
  echo "$depends" | grep -q "$library" && fail "Depends has $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "libasound2, libical3" ] || fail "Recommends is not libasound2, libical3: $recommends"
dpkg-deb -f "$deb" Description | grep -q birthdays || fail "no description"

dpkg-deb -c "$deb" >"$out/contents"
for file in ./usr/bin/festiva4 ./usr/share/man/man1/festiva4.1.gz \
            ./usr/share/doc/festiva4/FESTIVA4.DOC ./usr/share/doc/festiva4/copyright \
            ./usr/share/doc/festiva4/changelog.gz \
            ./usr/share/doc/festiva4/examples/DEFAULT.FST \
            ./usr/share/doc/festiva4/examples/tebro.fst; do
  grep -q " $file\$" "$out/contents" || fail "the package lacks $file"
done
grep -q "^-rwxr-xr-x root/root .* ./usr/bin/festiva4\$" "$out/contents" ||
  fail "./usr/bin/festiva4 is not an executable owned by root"
[ "$(grep -c '^-rwx' "$out/contents")" = 1 ] || fail "more than one program"

dpkg-deb -x "$deb" "$out/root"
cmp -s "$out/root/usr/share/doc/festiva4/FESTIVA4.DOC" "$source/doc/FESTIVA4.DOC" ||
  fail "FESTIVA4.DOC differs from the sources"
gzip -dc "$out/root/usr/share/man/man1/festiva4.1.gz" | cmp -s - "$source/doc/festiva4.1" ||
  fail "the man page differs from the sources"
gzip -dc "$out/root/usr/share/doc/festiva4/changelog.gz" | grep -q "^festiva4 ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog does not name this version"

if [ -n "$lintian" ]; then
  # An error or a warning is something a packager would have to override.
  # Of the informational tags (I:), those a Debian build of the program
  # would not show: compiler strings left in the program and, in a
  # hardened build, calls not fortified or relocations bound lazily.
  "$lintian" --no-cfg -I "$deb" >"$out/lintian" 2>&1
  grep -E '^[EW]: ' "$out/lintian" && fail "lintian: errors or warnings"
  tags=binary-has-unneeded-section
  [ "$hardened" != ON ] || tags="$tags|hardening-no-bindnow|hardening-no-fortify-functions"
  grep -E "^I: festiva4: ($tags) " "$out/lintian" && fail "lintian: the program is not built as Debian builds its own"
else
  echo "lintian not found: the package is not linted"
fi

if [ "$(id -u)" = 0 ]; then
  root=$out/dpkg-root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
  dpkg --root="$root" --log=/dev/null -i "$deb" >"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log"; fail "dpkg -i"; }
  dpkg --root="$root" -s festiva4 2>/dev/null | grep -q '^Status: install ok installed' || fail "not installed"
  # The installed program, given an installed example, lists it.
  (cd "$root/usr/share/doc/festiva4/examples" && "$root/usr/bin/festiva4" tebro.fst 4 </dev/null >"$out/run" 2>&1) ||
    fail "the installed program failed: $(cat "$out/run")"
  grep -q "5 Persone su 5 compiono gli anni in Aprile" "$out/run" || fail "the installed program: $(cat "$out/run")"
  dpkg --root="$root" --log=/dev/null -r festiva4 >"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log"; fail "dpkg -r"; }
  left=$(cd "$root" && find . -path ./var -prune -o -mindepth 1 -print)
  [ -z "$left" ] || fail "left after dpkg -r: $left"
fi

[ $status -eq 0 ] || { cat "$out/contents"; exit $status; }
if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: not root, so the package was not installed and removed with dpkg (every other check passed)"
  exit 77
fi
exit 0
