#!/bin/sh
# `make deb` in small: CPack builds the Debian package from this build's
# install rules; the package must be festiva4, depend on the libraries the
# programs link (found by dpkg-shlibdeps: the C library, which the sound
# process links; the C++ runtime is inside both), recommend the sound
# library the sound process loads at the first tone, and hold the program,
# the sound process's program, the man page,
# the document and the example files, byte for byte as in the sources.
# Usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR
cpack=$1 build=$2 source=$3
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
for library in libc6 libical3; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
for library in libasound2 libstdc++6 libutf8proc2; do
  echo "$depends" | grep -q "$library" && fail "Depends has $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = libasound2 ] || fail "Recommends is not libasound2: $recommends"
dpkg-deb -f "$deb" Description | grep -q birthdays || fail "no description"

dpkg-deb -c "$deb" >"$out/contents"
for file in ./usr/bin/festiva4 ./usr/libexec/festiva4/festiva4-suono ./usr/share/man/man1/festiva4.1.gz \
            ./usr/share/doc/festiva4/FESTIVA4.DOC \
            ./usr/share/doc/festiva4/examples/DEFAULT.FST \
            ./usr/share/doc/festiva4/examples/tebro.fst; do
  grep -q " $file\$" "$out/contents" || fail "the package lacks $file"
done
for program in ./usr/bin/festiva4 ./usr/libexec/festiva4/festiva4-suono; do
  grep -q "^-rwxr-xr-x root/root .* $program\$" "$out/contents" ||
    fail "$program is not an executable owned by root"
done

dpkg-deb -x "$deb" "$out/root"
cmp -s "$out/root/usr/share/doc/festiva4/FESTIVA4.DOC" "$source/doc/FESTIVA4.DOC" ||
  fail "FESTIVA4.DOC differs from the sources"
gzip -dc "$out/root/usr/share/man/man1/festiva4.1.gz" | cmp -s - "$source/doc/festiva4.1" ||
  fail "the man page differs from the sources"
[ $status -eq 0 ] || cat "$out/contents"
exit $status
