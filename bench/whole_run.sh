#!/bin/bash
# Whole runs of the program to its first page, side by side with a plain C
# fgets loop over the same birthday file.
#
#   bench/whole_run.sh PROGRAM [PERSONS] [RUNS]      (make bench-runs)
#
# PROGRAM is the built festiva4 (Release); PERSONS the size of the birthday
# file made for the runs (default 2,000,000); RUNS the timed runs of each
# command (default 7, after one that is not counted).
#
# How "first page" is measured: first_page.c starts the program in a fresh
# 80x25 pseudo-terminal, answers its cursor position query as a terminal
# would, and reads everything it writes until the page prompt's last word
# ("tasto>") arrives; the time from just before the start to that moment is
# what a user waits before the first page stands complete on the screen. The
# program is then killed (it would wait for a key). The fgets loop is timed
# by the same helper from its start to its exit, its output thrown away. Both
# read the file from the page cache, warmed by the first run. The two
# commands run in turn, A B A B ..., and the ratio is taken pair by pair, so
# that it holds while the machine's speed drifts; medians are printed.
#
# Three reports are timed: June (month 6), everybody (month 0), and the
# birthdays of the next 30 days (--giorni 30, which looks at every record).
#
# Peak memory is the program's resident high-water mark at the first page.
# Month 0 keeps every person; the difference from a month that keeps a
# twelfth of them, divided by the persons that difference makes, is what the
# list costs a person in a whole run.
. "$(dirname "$0")/run_setup.sh"
prepara_lavoro runs "PROGRAM [PERSONS] [RUNS]" "$@"
persone=${2:-2000000}
giri=${3:-7}

cc -O2 -o "$lavoro/fgets_loop" "$qui/fgets_loop.c"

"$qui/make_persons.sh" "$persone" "$lavoro/PERSONE.FST"
byte=$(stat -c %s "$lavoro/PERSONE.FST")
giugno=$(grep -c '/06/' "$lavoro/PERSONE.FST" || true)

cd "$lavoro"
# One line per counted run of the pair: "seconds_A peak_A seconds_B"; the
# arguments are the program's.
misura() {
  local i a b
  for ((i = 0; i <= giri; i++)); do
    a=$("$lavoro/first_page" "tasto>" "$programma" "$@")
    b=$("$lavoro/first_page" --exit "$lavoro/fgets_loop" PERSONE.FST)
    [ "$i" -eq 0 ] || echo "$a ${b%% *}"
  done
}
. "$qui/median.sh"

echo "$(uname -m), $(nproc) processors, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "file: $persone persons, $byte bytes; $giri runs each after one not counted"
printf '%-11s %12s %12s %8s %12s\n' report "first page" "fgets loop" ratio "peak memory"
declare -A picco
for mese in 6 0 "--giorni 30"; do
  if [ "$mese" = "--giorni 30" ]; then
    righe=$(misura --giorni 30 PERSONE.FST)
  else
    righe=$(misura PERSONE.FST "$mese")
  fi
  prima=$(mediana 1 <<<"$righe")
  fgets=$(mediana 3 <<<"$righe")
  rapporto=$(awk '{ print $1 / $3 }' <<<"$righe" | mediana 1)
  picco[$mese]=$(mediana 2 <<<"$righe")
  printf '%-11s %10.1f ms %10.1f ms %7.2fx %9d KiB\n' "$mese" "$(awk -v s="$prima" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$fgets" 'BEGIN { print s * 1000 }')" "$rapporto" "${picco[$mese]}"
done
awk -v a="${picco[0]}" -v b="${picco[6]}" -v n="$persone" -v g="$giugno" \
  'BEGIN { printf "list memory in a whole run: %.1f bytes a person (peak of month 0 less peak of June, over %d persons)\n", (a - b) * 1024 / (n - g), n - g }'
