#!/bin/bash
# Plain mode at the speed of the reader: a month-0 report of a large birthday
# file written to /dev/null, beside sort(1) over the same file.
#
#   bench/plain_run.sh PROGRAM [PERSONS] [RUNS] [OTHER_PROGRAM]
#
# PROGRAM is the built festiva4 (Release); PERSONS the size of the file made
# for the runs (default 1,000,000); RUNS the timed runs of each command
# (default 7, after one that is not counted). OTHER_PROGRAM, another build
# of festiva4 (an earlier one), joins the turns when given.
#
# Both commands are timed by first_page.c from their start to their exit,
# their output thrown away (so the program runs in plain mode: standard
# output is not a terminal). sort runs in the C locale, its fastest, and
# with one thread, as the program has one. The commands run in turn and the
# ratio to sort is taken run by run; medians are printed.
. "$(dirname "$0")/run_setup.sh"
prepara_lavoro plain "PROGRAM [PERSONS] [RUNS] [OTHER_PROGRAM]" "$@"
persone=${2:-1000000}
giri=${3:-7}
altro=${4:+$(realpath "$4")}

"$qui/make_persons.sh" "$persone" "$lavoro/PERSONE.FST"
cd "$lavoro"

tempo() { "$lavoro/first_page" --exit "$@" | awk '{ print $1 }'; }
righe=""
for ((i = 0; i <= giri; i++)); do
  a=$(tempo "$programma" PERSONE.FST 0)
  s=$(LC_ALL=C tempo sort --parallel=1 -S 1G PERSONE.FST)
  b=${altro:+$(tempo "$altro" PERSONE.FST 0)}
  [ "$i" -eq 0 ] || righe+="$a $s ${b:-0}"$'\n'
done
. "$qui/median.sh"

echo "$(uname -m), $(nproc) processors; $persone persons, $(stat -c %s PERSONE.FST) bytes; $giri runs each"
printf 'festiva4 month 0 > /dev/null: %.3f s; sort: %.3f s; ratio %.2f (runs: %s)\n' \
  "$(mediana 1 <<<"$righe")" "$(mediana 2 <<<"$righe")" "$(awk 'NF { print $1 / $2 }' <<<"$righe" | mediana 1)" \
  "$(awk 'NF { printf "%.2f ", $1 / $2 }' <<<"$righe")"
if [ -n "$altro" ]; then
  printf 'other build: %.3f s; ratio to sort %.2f\n' "$(mediana 3 <<<"$righe")" \
    "$(awk 'NF { print $3 / $2 }' <<<"$righe" | mediana 1)"
fi
