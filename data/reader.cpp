// The birthday file's rules, in the order a line meets them, each stated
// once and the plainest way: a line read one character at a time, then
// PrelevaPersona's steps over it. Nothing here is tuned for speed; the
// program's own reader (fast_reader.cpp) must give exactly the records
// that PrelevaPersonaPiana gives, for every file.
#include "data/reader.h"

#include "data/data_file.h"
#include "data/integer.h"
#include "data/utf8_decoder.h"

void ErroreLettura(int stato) { ErroreFileDati(stato, " durante la lettura dal file "); }

// A line ends at a CR, an LF or a Ctrl-Z; the file layer skips the end
// itself (a CR with the LF after it; a Ctrl-Z, which ends the data, stays).
// Characters past the 255th are read and dropped.
void LeggiRiga(FileTesto& file, TipoRiga& riga) {
  riga.Svuota();
  for (;;) {
    std::string_view prossimi = file.Prossimi(1);
    if (prossimi.empty()) return;  // the end of the file, or a failed read
    const char c = prossimi[0];
    if (c == kCR || c == kLF || c == kCtrlZ) {
      file.SaltaFineRiga();
      return;
    }
    // A lead byte announces a UTF-8 sequence, whose bytes may still have
    // to be read. No sequence holds a line end or a Ctrl-Z.
    if (const std::size_t n = LunghezzaUtf8(static_cast<unsigned char>(c)); n > 1) prossimi = file.Prossimi(n);
    if (const LetturaUtf8 letta = LeggiUtf8(prossimi); letta.valida) {
      riga += Cp437Di(letta.c).view();
      file.Avanza(letta.byte);
    } else {
      riga += c;  // no valid sequence: the byte is its own character
      file.Avanza(1);
    }
  }
}

// Unlike the field scan, this looks at the last character too: a line of
// blanks and a final ";" is a note.
char PrimoCar(const TipoRiga& s) {
  const auto l = static_cast<std::int16_t>(s.size());
  const auto car = [&](std::int16_t k) { return s[static_cast<std::size_t>(k - 1)]; };
  std::int16_t i = 1;
  while (i < l && Blank(car(i))) ++i;
  return i <= l && !Blank(car(i)) ? car(i) : ' ';
}

// Both scans run only while the position is below L, the line's length:
// so the line's last character never belongs to a field. The field's first
// character is taken as it is, even a full stop. The position is left after
// the field's full stop, or at L; one at L or beyond stays where it is.
void PrelevaDaI(const TipoRiga& s, std::int16_t& i, TipoFrase& campo) {
  const auto l = static_cast<std::int16_t>(s.size());
  const auto car = [&](std::int16_t k) { return s[static_cast<std::size_t>(k - 1)]; };
  campo.Svuota();
  while (i < l && Blank(car(i))) ++i;
  if (i >= l) return;
  campo += car(i);
  ++i;
  while (i < l) {
    if (car(i) == SeparatoreCampi) {
      ++i;
      return;
    }
    campo += car(i);  // past its 40th character, dropped
    ++i;
  }
}

namespace {

// Characters da..a (1-based, inclusive) of `d`: empty when they begin
// beyond its end, cut at its end when they reach beyond it.
std::string_view Tratto(std::string_view d, std::size_t da, std::size_t a) {
  if (da > d.size()) return {};
  return d.substr(da - 1, (a < d.size() ? a : d.size()) - da + 1);
}

}  // namespace

// Characters 3 and 6 are never looked at. Each part goes through the
// program's one number rule (0 when it does not convert) and keeps its low
// bits: 8 for the day and the month, 16 for the year.
void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno) {
  giorno = static_cast<TipoGiorno>(ConvertiIntero(Tratto(d, 1, 2)).valore);
  mese = static_cast<TipoMese>(ConvertiIntero(Tratto(d, 4, 5)).valore);
  anno = static_cast<std::uint16_t>(ConvertiIntero(Tratto(d, 7, d.size())).valore);
}

void PrelevaPersonaPiana(TipoPersona& p, bool& trovata, TipoMese mese) {
  trovata = true;
  TipoRiga riga;
  for (;;) {
    if (FineDati()) {
      trovata = false;
      return;
    }
    LeggiRiga(FileDati, riga);
    if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
    if (PrimoCar(riga) != CarIdentNota) break;
  }
  std::int16_t i = 1;
  TipoFrase nome, cognome, data;
  PrelevaDaI(riga, i, nome);
  PrelevaDaI(riga, i, cognome);
  PrelevaDaI(riga, i, data);
  SpezzaData(data, p.DataNas.Giorno, p.DataNas.Mese, p.DataNas.Anno);
  if (mese != 0 && p.DataNas.Mese != mese) return;
  p.Nome = nome;
  p.Cognome = cognome;
}
