#!/bin/bash
# Start-up: the first page of examples/DEFAULT.FST (40 persons, the month
# six months from today's, so that no birthday of today sounds its tones),
# beside its yardstick, a dynamically linked C program that writes the same
# bytes to the same kind of pseudo-terminal (bench/c_frame.c).
#
#   bench/start_up.sh PROGRAM [RUNS] [OTHER_PROGRAM]
#
# PROGRAM is the built festiva4 (Release); RUNS the timed runs of each
# (default 41, after one that is not counted); OTHER_PROGRAM, another build
# of festiva4 (an earlier one), joins the turns when given. Each is timed by
# first_page.c from just before its start to the arrival of the page
# prompt's last word, in a fresh 80x25 pseudo-terminal, in turn with the
# others; the ratio to the yardstick is taken run by run and the medians are
# printed, with the peak resident memory at the first page. The yardstick's
# frame is the one PROGRAM wrote in a first run, kept with --record.
. "$(dirname "$0")/run_setup.sh"
prepara_lavoro start "PROGRAM [RUNS] [OTHER_PROGRAM]" "$@"
giri=${2:-41}
altro=${3:+$(realpath "$3")}

cc -O2 -o "$lavoro/c_frame" "$qui/c_frame.c"
cp "$qui/../examples/DEFAULT.FST" "$lavoro/"
cd "$lavoro"
mese=$(( ($(date +%-m) + 5) % 12 + 1 ))
"$lavoro/first_page" --record quadro.bin "tasto>" "$programma" DEFAULT.FST "$mese" >/dev/null

righe=""
for ((i = 0; i <= giri; i++)); do
  a=$("$lavoro/first_page" "tasto>" "$programma" DEFAULT.FST "$mese")
  f=$("$lavoro/first_page" "tasto>" "$lavoro/c_frame" quadro.bin)
  b=${altro:+$("$lavoro/first_page" "tasto>" "$altro" DEFAULT.FST "$mese")}
  [ "$i" -eq 0 ] || righe+="$a $f ${b:-0 0}"$'\n'
done
. "$qui/median.sh"

echo "$(uname -m), $(nproc) processors; $giri runs each; frame of $(stat -c %s quadro.bin) bytes"
printf 'festiva4: %.2f ms, %d KiB peak; C yardstick: %.2f ms, %d KiB; ratio %.2f\n' \
  "$(mediana 1 <<<"$righe" | awk '{ print $1 * 1000 }')" "$(mediana 2 <<<"$righe")" \
  "$(mediana 3 <<<"$righe" | awk '{ print $1 * 1000 }')" "$(mediana 4 <<<"$righe")" \
  "$(awk 'NF { print $1 / $3 }' <<<"$righe" | mediana 1)"
if [ -n "$altro" ]; then
  printf 'other build: %.2f ms, %d KiB peak; ratio to the yardstick %.2f\n' \
    "$(mediana 5 <<<"$righe" | awk '{ print $1 * 1000 }')" "$(mediana 6 <<<"$righe")" \
    "$(awk 'NF { print $5 / $3 }' <<<"$righe" | mediana 1)"
fi
