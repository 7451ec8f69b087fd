# Sourced by the scripts that time whole runs of the program: the usage
# check, the program's full path and a work folder removed at exit, with
# first_page (the timer of a run in a fresh pseudo-terminal) built in it.
#
#   . "$(dirname "$0")/run_setup.sh"
#   prepara_lavoro NAME "USAGE" "$@"
#
# sets qui (the bench folder), programma and lavoro.
set -euo pipefail
qui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

prepara_lavoro() {
  local nome=$1 uso=$2
  shift 2
  if [ $# -lt 1 ]; then
    echo "usage: $0 $uso" >&2
    exit 2
  fi
  programma=$(realpath "$1")
  lavoro=$(mktemp -d "/tmp/festiva-$nome-XXXXXX")
  trap 'rm -rf "$lavoro"' EXIT
  cc -O2 -o "$lavoro/first_page" "$qui/first_page.c"
}
