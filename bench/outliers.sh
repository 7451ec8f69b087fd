#!/bin/bash
# Month 0 of a very large birthday file, run after run with another large
# process between them, with huge pages and without.
#
#   bench/outliers.sh PROGRAM [PERSONS] [RUNS] [HOG_MIB]
#
# PROGRAM is the built festiva4 (Release); PERSONS the size of the file made
# for the runs (default 10,000,000); RUNS the timed runs of each kind
# (default 10); HOG_MIB the memory the process between them writes (default
# 1536). Before every timed run memory_hog.c takes that memory, writes it
# and exits; then first_page.c times the program to its first page in a
# fresh pseudo-terminal. The runs with huge pages (as the program asks for
# them) and without (no_thp.c switches them off for the process) come in
# turn. For each kind: every run's time, the median, and the slowest over
# the median.
. "$(dirname "$0")/run_setup.sh"
prepara_lavoro outliers "PROGRAM [PERSONS] [RUNS] [HOG_MIB]" "$@"
persone=${2:-10000000}
giri=${3:-10}
maiale=${4:-1536}

cc -O2 -o "$lavoro/memory_hog" "$qui/memory_hog.c"
cc -O2 -o "$lavoro/no_thp" "$qui/no_thp.c"
"$qui/make_persons.sh" "$persone" "$lavoro/PERSONE.FST"
cd "$lavoro"
"$lavoro/first_page" "tasto>" "$programma" PERSONE.FST 0 >/dev/null  # the file into the page cache

con="" senza=""
for ((i = 0; i < giri; i++)); do
  "$lavoro/memory_hog" "$maiale"
  con+="$("$lavoro/first_page" "tasto>" "$programma" PERSONE.FST 0 | awk '{ print $1 }') "
  "$lavoro/memory_hog" "$maiale"
  senza+="$("$lavoro/first_page" "tasto>" "$lavoro/no_thp" "$programma" PERSONE.FST 0 | awk '{ print $1 }') "
done
riassunto() {
  tr ' ' '\n' <<<"$2" | awk 'NF' | sort -g | awk -v nome="$1" -v corse="$2" '
    { v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: median %.3f s, slowest %.2fx the median; runs:", nome, m, v[NR] / m
      n = split(corse, c, " "); for (i = 1; i <= n; i++) printf " %.3f", c[i]; printf "\n" }'
}
echo "$(uname -m), $(nproc) processors, $(awk '/MemTotal/ { print $2 / 1048576 }' /proc/meminfo) GiB; $persone persons, $(stat -c %s PERSONE.FST) bytes; a ${maiale} MiB process before every run"
riassunto "huge pages" "$con"
riassunto "4 KiB pages" "$senza"
