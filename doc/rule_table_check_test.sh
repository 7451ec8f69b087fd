#!/bin/sh
# rule_table_check.sh on a small tree: rows that hold pass, and each kind of
# wrong row fails with its line named.
# Usage: rule_table_check_test.sh CHECK
check=$1
tree=$(mktemp -d) || exit 1
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src"
cat >"$tree/src/forma.h" <<'EOF'
// Commento() names a function in a comment only.
namespace spazio {
struct Forma {
  bool Visibile() const;
  static constexpr int kLimite = 3;
};
int Conta(int n);
void (*const kScelta)(int) = nullptr;
}  // namespace spazio
EOF
cat >"$tree/src/forma.cpp" <<'EOF'
#include "src/forma.h"
namespace spazio {
bool Forma::Visibile() const { return kLimite > 0; }
}  // namespace spazio
EOF
cat >"$tree/src/altro.sh" <<'EOF'
percorso() { echo "$1"; }
EOF

status=0
# case EXPECTED "ROW": the guide with one row after a group heading; exit
# status EXPECTED (0 or 1), and on failure the row's line (8) named.
case_() {
  expected=$1 row=$2
  {
    printf '# Guide\n\n## Where each rule lives\n\n| rule | file | function |\n|---|---|---|\n'
    printf '| **Group** | | |\n%s\n\n## Next\n\n| rule | file | function |\n|---|---|---|\n' "$row"
    printf '| not the rule table | `src/none.h` | `Nothing` |\n'
  } >"$tree/GUIDE.md"
  out=$(sh "$check" "$tree/GUIDE.md" "$tree")
  got=$?
  if [ $got -ne "$expected" ]; then
    echo "exit $got, not $expected, for: $row"; echo "$out"; status=1
  elif [ "$expected" = 1 ] && ! printf '%s\n' "$out" | grep -q '^GUIDE.md line 8 '; then
    echo "the row is not named for: $row"; echo "$out"; status=1
  fi
}

case_ 0 '| a function | `src/forma.h` | `Conta` |'
case_ 0 '| a type, its member, a constant, a function pointer | `src/forma.h` | `Forma`, `Forma::Visibile`, `Forma::kLimite`, `kScelta` |'
case_ 0 '| a namespace and a name in it | `src/forma.h` | `spazio`, `spazio::Conta` |'
case_ 0 '| a type by its member definitions, across two files | `src/forma.cpp`, `src/forma.h` | `Forma`, `Conta` |'
case_ 0 '| a shell function | `src/altro.sh` | `percorso` |'
case_ 1 '| a file that is not there | `src/forme.h` | `Conta` |'
case_ 1 '| a name that is not there | `src/forma.h` | `Conta`, `Manca` |'
case_ 1 '| a name in a comment only | `src/forma.h` | `Commento` |'
case_ 1 '| a name in another file | `src/altro.sh` | `Conta` |'
case_ 1 '| a member of a type the file does not name | `src/forma.h` | `Altro::Visibile` |'
case_ 1 '| a file with none of the names | `src/forma.h`, `src/altro.sh` | `Conta` |'
case_ 1 '| prose in the function cell | `src/forma.h` | `Conta` (and more) |'
case_ 1 '| a path in the function cell | `src/forma.h` | `src/forma.h` |'
case_ 1 '| an empty function cell | `src/forma.h` | |'
case_ 1 '| four cells | `src/forma.h` | `Conta` | extra |'

# A guide without the table fails rather than passing with nothing checked.
printf '# Guide\n\n## Where rules live\n\n| rule | file | function |\n|---|---|---|\n' >"$tree/GUIDE.md"
if sh "$check" "$tree/GUIDE.md" "$tree" >/dev/null; then echo "a guide without the table passes"; status=1; fi
exit $status
