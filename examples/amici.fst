; amici.fst - scritto con un editor di Linux: UTF-8, righe chiuse da LF
; Nome.	Cognome.	GG/MM/AAAA.   (i tab valgono come spazi)
André.	Müller.	03/04/1985.
Zoë.	Ñúñez.	14/04/1990.
Łukasz.	Wiśniewski.	21/04/1979.
Ștefan.	Țurcanu.	21/04/1988.
Björn.	Åström.	09/05/1992.
Chloé.	Dubois-Lefèvre.	30/06/2001.
Niccolò.	Sorbà.	23/04/1999.
