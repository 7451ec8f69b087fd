#!/bin/bash
# A birthday file for the whole-run benchmarks.
#
#   bench/make_persons.sh PERSONS FILE
set -euo pipefail
# Names of ordinary lengths, dates spread over the year; nobody is born on
# today's day and month, so no birthday tone sounds on a first page.
oggi=$(date +%d/%m)
awk -v n="$1" -v oggi="$oggi" 'BEGIN {
  srand(42)
  k = split("Anna Marco Giulia Luca Francesca Alessandro Sara Matteo Chiara Giovanni " \
            "Elena Andrea Paola Stefano Laura Roberto Silvia Davide Marta Tebro", nomi, " ")
  c = split("Rossi Bianchi Romano Colombo Ricci Marino Greco Bruno Gallo Conti " \
            "Esposito Mancini Costa Giordano Rizzo Lombardi Moretti Barbieri Fontana Morvalesi", cognomi, " ")
  printf "; %d compleanni\r\n", n
  for (i = 0; i < n; ) {
    g = int(rand() * 28) + 1; m = int(rand() * 12) + 1
    if (sprintf("%02d/%02d", g, m) == oggi) continue
    printf "%s. %s.   %02d/%02d/%04d.\r\n", nomi[int(rand() * k) + 1], cognomi[int(rand() * c) + 1], g, m, 1930 + int(rand() * 90)
    i++
  }
}' >"$2"
