; Compleanni dal mondo: ogni nome come è scritto (UTF-8).
; Righe con caratteri di ogni alfabeto, accenti scritti a parte,
; simboli che somigliano ai codici di controllo e controlli di direzione.
Łukasz. Wiśniewski. 03/04/1980.
Ștefan. Țurcanu. 04/04/1981.
Γιώργος. Παπαδόπουλος. 05/04/1982.
Дмитрий. Иванов. 06/04/1983.
小明. 王. 07/04/1984.
Sofia 🎂. Festa 🎉. 08/04/1985.
José. Müller. 09/04/1986.
☺ Sorriso. ♪ Nota ← ⌂. 10/04/1987.
‮Anna‬. Rossi⁦ x⁩. 11/04/1988.
