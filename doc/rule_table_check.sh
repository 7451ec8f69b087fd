#!/bin/sh
# Checks the table of where each rule lives in a developer's guide against
# the source tree: every file the table names exists, every name it gives is
# defined in one of its row's files, and every file of a row defines one of
# the row's names. Each row that fails is named with its line.
#
# The table is the first one after the heading "## Where each rule lives",
# with the columns "rule | file | function". A row whose file and function
# cells are empty is a group heading. Otherwise the file cell holds paths
# from the top of the tree and the function cell names, each in backticks,
# separated by commas and nothing else. A name is `Nome`, `Tipo::Nome` or
# `spazio::Nome`.
#
# A name is taken as defined in a file when, outside // comments, it is
# followed by "(", follows class, struct, union, enum, namespace, concept or
# using, is given a value after const, constexpr or static, is a function
# pointer's name or a macro, or has a member function there (`Tipo::f(`);
# each part before a "::" must appear in the same file as a type or
# namespace name or before a "::".
#
# Usage: rule_table_check.sh GUIDE TREE
guide=$1 tree=$2
[ -f "$guide" ] && [ -d "$tree" ] || { echo "usage: rule_table_check.sh GUIDE TREE" >&2; exit 2; }
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# One line per row: LINE<TAB>FILES<TAB>NAMES<TAB>RULE, the lists
# space-separated; or LINE<TAB>!<TAB>what is wrong<TAB>RULE.
awk -F'|' -v OFS='\t' '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  # The backticked items of a cell, space-separated; "!" if the cell holds
  # anything else.
  function items(cell,   out, item) {
    cell = trim(cell); out = ""
    while (cell != "") {
      if (!match(cell, /^`[^`]+`/)) return "!"
      item = substr(cell, 2, RLENGTH - 2)
      if (item ~ /[ \t]/) return "!"
      out = out (out == "" ? "" : " ") item
      cell = trim(substr(cell, RLENGTH + 1))
      if (cell == "") break
      if (substr(cell, 1, 1) != ",") return "!"
      cell = trim(substr(cell, 2))
      if (cell == "") return "!"
    }
    return out
  }
  $0 == "## Where each rule lives" { section = 1; next }
  section && /^## / { exit }
  section && !/^\|/ { if (rows > 0) exit; next }
  section {
    rows++
    if (rows <= 2) {
      if (rows == 1 && (trim($2) != "rule" || trim($3) != "file" || trim($4) != "function"))
        print NR, "!", "the header is not | rule | file | function |", $0
      next
    }
    rule = trim($2)
    if (NF != 5 || trim($5) != "") { print NR, "!", "not three cells", rule; next }
    files = items($3); names = items($4)
    if (files == "" && names == "") next
    if (files == "" || files == "!") { print NR, "!", "the file cell is not a list of `paths`", rule; next }
    if (names == "" || names == "!") { print NR, "!", "the function cell is not a list of `names`", rule; next }
    print NR, files, names, rule
  }
  END { if (rows <= 2) print 0, "!", "no rule table after \"## Where each rule lives\"", "" }
' "$guide" >"$work/rows"

ident='[A-Za-z_][A-Za-z0-9_]*'
# defines FILE NAME: whether the comment-free FILE defines NAME.
defines() {
  last=${2##*::}
  grep -Eq "(^|[^A-Za-z0-9_])$last[[:space:]]*\(" "$1" ||
    grep -Eq "(^|[^A-Za-z0-9_])(class|struct|union|enum|namespace|concept|using)[[:space:]]+$last([^A-Za-z0-9_]|$)" "$1" ||
    grep -Eq "(^|[^A-Za-z0-9_])(const|constexpr|static)[^;(]*[^A-Za-z0-9_]$last[[:space:]]*(=|\{|\[)" "$1" ||
    grep -Eq "(^|[^A-Za-z0-9_])$last::~?$ident[[:space:]]*\(" "$1" ||
    grep -Eq "\(\*[[:space:]]*(const[[:space:]]+)?$last\)" "$1" ||
    grep -Eq "^[[:space:]]*#[[:space:]]*define[[:space:]]+$last([^A-Za-z0-9_]|$)" "$1" || return 1
  rest=$2
  while [ "$rest" != "$last" ]; do
    part=${rest%%::*} rest=${rest#*::}
    grep -Eq "(^|[^A-Za-z0-9_])$part::" "$1" ||
      grep -Eq "(^|[^A-Za-z0-9_])(class|struct|union|enum|namespace)[[:space:]]+$part([^A-Za-z0-9_]|$)" "$1" ||
      return 1
  done
}

status=0
fail() { echo "${guide##*/} line $line (\"$rule\"): $1"; status=1; }
tab=$(printf '\t')
while IFS=$tab read -r line files names rule; do
  if [ "$files" = "!" ]; then fail "$names"; continue; fi
  used=""
  for f in $files; do
    if [ ! -f "$tree/$f" ]; then fail "no file $f"; continue; fi
    # The file without its // comments, once per row.
    n=$(printf '%s' "$used" | wc -w)
    sed 's|//.*$||' "$tree/$f" >"$work/$n"
    used="$used $f"
  done
  [ -n "$used" ] || continue
  for name in $names; do
    if ! printf '%s\n' "$name" | grep -Eqx "$ident(::$ident)*"; then fail "\`$name\` is not a name"; continue; fi
    found=0 n=0
    for f in $used; do
      defines "$work/$n" "$name" && found=1
      n=$((n + 1))
    done
    [ $found = 1 ] || fail "\`$name\` is defined in none of:$used"
  done
  n=0
  for f in $used; do
    some=0
    for name in $names; do
      printf '%s\n' "$name" | grep -Eqx "$ident(::$ident)*" && defines "$work/$n" "$name" && some=1
    done
    [ $some = 1 ] || fail "$f defines none of the row's names"
    n=$((n + 1))
  done
done <"$work/rows"
exit $status
