; tebro.fst - l'esempio della guida e qualche compleanno di aprile
Tebro. Morvalesi.   01/04/1972.
Cinzia. Morvalesi.  12/04/1974.
Ettore. Dallaglio.  12/04/1949.
Niccolï. Sorbä.     23/04/1999.
Bruno. Ragazzoni.   30/04/2001.
