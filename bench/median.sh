# The median of column $1 of the lines on standard input (empty lines
# skipped), for the whole-run scripts, which source this file.
mediana() { awk -v c="$1" 'NF { print $c }' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
