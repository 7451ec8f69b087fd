#!/bin/sh
# The man page as man shows it at 80 columns, in a plain and a UTF-8 locale:
# no warning, no line wider than the terminal, every section there.
# Usage: man_page_test.sh MAN PAGE
man=$1 page=$2
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
status=0
for locale in C C.UTF-8; do
  LC_ALL=$locale MANWIDTH=80 "$man" --warnings -l "$page" \
    >"$out/page" 2>"$out/warnings"
  if [ $? -ne 0 ] || [ -s "$out/warnings" ]; then
    echo "man in $locale fails or warns:"; cat "$out/warnings"; status=1
  fi
  width=$(LC_ALL=C.UTF-8 wc -L <"$out/page")
  if [ "$width" -gt 80 ]; then
    echo "a line of $width columns in $locale"; status=1
  fi
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'THE BIRTHDAY FILE' KEYS 'EXIT STATUS' \
               FILES ENVIRONMENT EXAMPLES; do
  grep -qx "$section" "$out/page" || { echo "no section $section"; status=1; }
done
exit $status
