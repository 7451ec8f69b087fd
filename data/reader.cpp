// The birthday file's rules, in the order a line meets them, each stated
// once and the plainest way: a line read one character at a time, then
// PrelevaPersona's steps over it. Nothing here is tuned for speed; the
// program's own reader (fast_reader.cpp) must give exactly the records
// that PrelevaPersonaPiana gives, for every file.
#include "data/reader.h"

#include "data/data_file.h"
#include "data/integer.h"
#include "text/unicode.h"
#include "text/utf8.h"

void ErroreLettura(int stato) { ErroreFileDati(stato, " durante la lettura dal file "); }

RigaLetta::RigaLetta(std::string_view byte) {
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  for (std::size_t i = 0, k = 0; i < byte.size(); i += k) Aggiungi(unicode::LeggiCarattere(p + i, byte.size() - i, k));
}

// A line ends at a CR, an LF or a Ctrl-Z; the file layer skips the end
// itself (a CR with the LF after it; a Ctrl-Z, which ends the data, stays).
// Characters past the 255th are read and dropped.
void LeggiRiga(FileTesto& file, RigaLetta& riga) {
  riga.lunghezza = 0;
  riga.tagliata = false;
  for (;;) {
    std::string_view prossimi = file.Prossimi(1);
    if (prossimi.empty()) return;  // the end of the file, or a failed read
    const char c = prossimi[0];
    if (FineDiRiga(c)) {
      file.SaltaFineRiga();
      return;
    }
    // A lead byte announces a UTF-8 sequence, whose bytes may still have
    // to be read. No sequence holds a line end or a Ctrl-Z.
    if (const std::size_t n = LunghezzaUtf8(static_cast<unsigned char>(c)); n > 1) prossimi = file.Prossimi(n);
    std::size_t n = 0;
    riga.Aggiungi(unicode::LeggiCarattere(reinterpret_cast<const unsigned char*>(prossimi.data()), prossimi.size(), n));
    file.Avanza(n);
  }
}

// Unlike the field scan, this looks at the last character too: a line of
// blanks and a final ";" is a note.
char32_t PrimoCar(const RigaLetta& s) {
  const auto l = static_cast<std::int16_t>(s.size());
  const auto car = [&](std::int16_t k) { return s[static_cast<std::size_t>(k - 1)]; };
  std::int16_t i = 1;
  while (i < l && Blank(car(i))) ++i;
  return i <= l && !Blank(car(i)) ? car(i) : ' ';
}

std::int16_t FineCampi(const RigaLetta& s) {
  const auto l = static_cast<std::int16_t>(s.size());
  if (s.tagliata) return l;
  std::size_t j = s.size();  // the last non-blank character, 1-based
  while (j > 0 && Blank(s[j - 1])) --j;
  if (j == 0 || s[j - 1] == SeparatoreCampi || j + 1 > RigaLetta::kCapacita) return l;
  return static_cast<std::int16_t>(j + 1);
}

// Both scans run only while the position is below L (FineCampi): so the
// line's last character never belongs to a field, nor does a full stop
// taken as following its last non-blank one. The field's first character
// is taken as it is, even a full stop. The position is left after the
// field's full stop, or at L; one at L or beyond stays where it is.
void PrelevaDaI(const RigaLetta& s, std::int16_t& i, TipoFrase& campo) {
  const std::int16_t l = FineCampi(s);
  const auto car = [&](std::int16_t k) { return s[static_cast<std::size_t>(k - 1)]; };
  // The field's characters, in UTF-8; past its 40th column AssegnaLetto
  // drops them.
  char utf8[4 * RigaLetta::kCapacita];
  std::size_t n = 0;
  const auto prendi = [&](std::int16_t k) {
    const ByteUtf8 u = CodificaUtf8(car(k));
    for (std::uint8_t b = 0; b < u.n; ++b) utf8[n++] = u.byte[b];
  };
  const auto fine = [&] { AssegnaLetto(campo, {utf8, n}); };
  while (i < l && Blank(car(i))) ++i;
  if (i >= l) return fine();
  prendi(i);
  ++i;
  while (i < l) {
    if (car(i) == SeparatoreCampi) {
      ++i;
      return fine();
    }
    prendi(i);
    ++i;
  }
  fine();
}

namespace {

// The value of characters da..a (1-based, inclusive) of `d`: empty when
// they begin beyond its end, cut at its end when they reach beyond it. A
// character beyond ASCII belongs to no number, so the part does not
// convert.
std::int32_t Tratto(std::u32string_view d, std::size_t da, std::size_t a) {
  if (da > d.size()) return 0;
  const std::u32string_view parte = d.substr(da - 1, (a < d.size() ? a : d.size()) - da + 1);
  char ascii[RigaLetta::kCapacita];
  for (std::size_t k = 0; k < parte.size(); ++k) {
    if (parte[k] >= 0x80) return 0;
    ascii[k] = static_cast<char>(parte[k]);
  }
  return ConvertiIntero({ascii, parte.size()}).valore;
}

}  // namespace

// Characters 3 and 6 are never looked at. Each part goes through the
// program's one number rule (0 when it does not convert) and keeps its low
// bits: 8 for the day and the month, 16 for the year.
void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno) {
  const RigaLetta caratteri(d);
  const std::u32string_view c = caratteri.view();
  giorno = static_cast<TipoGiorno>(Tratto(c, 1, 2));
  mese = static_cast<TipoMese>(Tratto(c, 4, 5));
  anno = static_cast<std::uint16_t>(Tratto(c, 7, c.size()));
}

void PrelevaPersonaPiana(TipoPersona& p, bool& trovata, TipoMese mese) {
  trovata = true;
  RigaLetta riga;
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
  ComponiRecord(
      p, mese, [&](TipoData& d) { SpezzaData(data, d.Giorno, d.Mese, d.Anno); },
      [&](TipoFrase& n, TipoFrase& c) {
        n = nome;
        c = cognome;
      });
}
