/*
 * Gives the report its month names, numbers, day spans and text set at a column. Numbers pass
 * through ZeriDelReport, which swaps each '0' for ZeroCar on a screen and leaves it alone in a
 * listing.
 */
#include "report/layout.h"

#include "console/crt.h"

const std::array<TipoFrase, 13> StrMese = {
    TipoFrase("  /"),      TipoFrase("Gennaio"), TipoFrase("Febbraio"), TipoFrase("Marzo"),
    TipoFrase("Aprile"),   TipoFrase("Maggio"),  TipoFrase("Giugno"),   TipoFrase("Luglio"),
    TipoFrase("Agosto"),   TipoFrase("Settembre"), TipoFrase("Ottobre"), TipoFrase("Novembre"),
    TipoFrase("Dicembre"),
};

void CodificaZero(TipoFrase& testo) {
  for (char& c : testo)
    if (c == '0') c = ZeroCar;
}

void ZeriDelReport(TipoFrase& testo) {
  if (!UscitaTesto()) CodificaZero(testo);
}

TipoFrase NumeroCodificato(std::int64_t numero, int larghezza) {
  TipoFrase testo = NumeroInTesto(numero, larghezza);
  ZeriDelReport(testo);
  return testo;
}

void PrintX(std::uint8_t colonna, std::string_view testo) {
  GotoXY(colonna, WhereY());
  // No character takes more columns than bytes: a text of at most a
  // field's columns in bytes is the field's text as it is.
  if (testo.size() <= TipoFrase::kCapacita)
    Write(testo);
  else
    Write(TipoFrase(testo));
}

// A value outside 0 to 12 comes back as a number, 13 as "13"; the test for negatives must precede
// the cast, which would turn them into huge indexes.
TipoFrase NomeMese(TipoMese mese) {
  const int valore = ConSegno(mese);
  if (valore >= 0 && valore < static_cast<int>(StrMese.size())) return StrMese[static_cast<std::size_t>(valore)];
  return NumeroCodificato(valore);
}

// The count includes today: 1 is today alone.
TipoFrase TestoGiorni(int giorni, bool maiuscolo) {
  if (giorni == 1) return TipoFrase(maiuscolo ? "OGGI" : "oggi");
  TipoFrase testo(maiuscolo ? "NEI PROSSIMI " : "nei prossimi ");
  testo += NumeroCodificato(giorni);
  testo += maiuscolo ? " GIORNI" : " giorni";
  return testo;
}
