#include "data/reader.h"

#include "console/crt.h"
#include "data/integer.h"
#include "data/data_file.h"

namespace {

// Where the reader skips blanks (before a field, before a note's
// semicolon), a tab counts as one; inside a field it is an ordinary
// character.
constexpr bool Blank(char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void ErroreLettura(int stato) { ErroreFileDati(stato, " durante la lettura dal file "); }

// Characters da..a (1-based, inclusive) of `d`: empty when they begin
// beyond its end, cut at its end when they reach beyond it.
std::string_view Tratto(std::string_view d, std::size_t da, std::size_t a) {
  if (da > d.size()) return {};
  return d.substr(da - 1, (a < d.size() ? a : d.size()) - da + 1);
}

// The value of a date part, or 0 when it does not convert.
std::int32_t ValoreParte(std::string_view parte) { return ConvertiIntero(parte).valore; }

}  // namespace

char PrimoCar(const TipoRiga& s) {
  const auto l = s.size();
  std::size_t i = 1;
  while (i < l && Blank(s[i - 1])) ++i;
  // Unlike the field scan, this looks at the last character too.
  return i <= l && !Blank(s[i - 1]) ? s[i - 1] : ' ';
}

void PrelevaDaI(const TipoRiga& s, std::int16_t& i, TipoFrase& campo) {
  const auto l = static_cast<std::int16_t>(s.size());
  campo.Svuota();
  // Both scans stop before position L, so the line's last character never
  // belongs to a field; and a field's first character is taken as it is,
  // even a full stop.
  while (i < l && Blank(s[static_cast<std::size_t>(i - 1)])) ++i;
  if (i >= l) return;
  campo += s[static_cast<std::size_t>(i - 1)];
  ++i;
  // The rest runs to the next full stop among positions i..L-1; the field
  // keeps what fits of it.
  const std::string_view resto = s.view().substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(l - i));
  const std::size_t punto = resto.find(SeparatoreCampi);
  campo += resto.substr(0, punto);
  i = static_cast<std::int16_t>(punto == std::string_view::npos ? l : i + static_cast<std::int16_t>(punto) + 1);
}

void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno) {
  // Characters 3 and 6 separate the parts and are never looked at.
  giorno = static_cast<TipoGiorno>(ValoreParte(Tratto(d, 1, 2)));
  mese = static_cast<TipoMese>(ValoreParte(Tratto(d, 4, 5)));
  anno = static_cast<std::uint16_t>(ValoreParte(Tratto(d, 7, d.size())));
}

bool FineDati() {
  const bool fine = FileDati.Fine();
  if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
  return fine;
}

void PrelevaPersona(TipoPersona& p, bool& trovata) {
  trovata = true;
  TipoRiga riga;
  for (;;) {
    if (FineDati()) {
      trovata = false;
      return;
    }
    FileDati.LeggiRiga(riga);
    if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
    if (PrimoCar(riga) != CarIdentNota) break;
  }

  std::int16_t posizione = 1;
  TipoFrase data;
  PrelevaDaI(riga, posizione, p.Nome);
  PrelevaDaI(riga, posizione, p.Cognome);
  PrelevaDaI(riga, posizione, data);
  SpezzaData(data, p.DataNas.Giorno, p.DataNas.Mese, p.DataNas.Anno);
}
