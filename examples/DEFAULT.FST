; DEFAULT.FST - compleanni di famiglia, amici e colleghi
; Una persona per riga:  Nome.  Cognome.  GG/MM/AAAA.
; Le righe che iniziano con il punto e virgola sono note.
;
; --- Gennaio
Arturo. Bellandi.      03/01/1948.
Gemma. Santorsi.       17/01/1990.
Nicol•. Frascani.      30/01/1975.
; --- Febbraio
Lucia. Pendini.        02/02/1961.
Tommaso. Vallerga.     14/02/2003.
Irene. Campolmi.       28/02/84.
; --- Marzo
Ottavio. Rubenzi.      10/03/1939.
Marta. Lisciani.       21/03/1999.
Fosca. Bordacchi.      25/03/1957.
; --- Aprile
Tebro. Morvalesi.      01/04/1972.
Agnese. Travolti.      09/04/2010.
Ilario. Zanforlin.     20/04/1966.
Rosalba. Cimenti.      20/04/1970.
; --- Maggio
Gino. Pellacani.       05/05/1952.
Benedetta. Orzalli.    18/05/1988.
Lorenzo. Stiavelli.    31/05/2000.
; --- Giugno
Clelia. Moscardi.      07/06/1944.
Dario. Fenzoni.        15/06/1979.
Viola. Guarnacci.      24/06/2015.
; --- Luglio
Sante. Barbiellini.    04/07/1963.
Noemi. Caprotti.       00/07/1995.     ; il giorno non lo ricorda nessuno
Amedeo. Tolasi.        19/07/1930.
; --- Agosto
Ersilia. Ballotti.     11/08/1951.
Pietro. Malvagna.      15/08/77.
Carla. Dondolini.      29/08/2005.
; --- Settembre
Ugo. Ferracini.        01/09/1940.
Mirella. Scopetti.     12/09/0000.     ; l'anno non si dice
Fabrizio. Vannucchi.   23/09/1981.
; --- Ottobre
Eleonora. Piccarda.    06/10/1968.
Giacomo. Lunardelli.   10/10/2010.
Ida. Strambi.          27/10/1959.
GiosuŠ. Tarant….       31/10/1908.
; --- Novembre
Ernesto. Cavallucci.   02/11/1935.
Penelope. Sarcinelli.  16/11/1992.
Renzo. Ghiandoni.      30/11/1987.
; --- Dicembre
Teresa. Lanfredini.    08/12/1946.
Fedele. Oscurati.      13/12/1923.
Aurora. Belcastri.     25/12/2000.
; --- Date incomplete e nomi lunghi
Zaccaria. Pontremoli.  00/00/1960.
Matilde. Gualfredi-Spinacciolucchesi. 14/06/1983.
