// The reader the program runs: PrelevaPersona. Its one contract is to give
// exactly the records that the rules give (PrelevaPersonaPiana, reader.cpp),
// for every file and however the reads cut it; the tests and the reader's
// fuzz target compare the two. Everything here is about speed.
//
// Where the time goes and what is done about it: every line lies in place in
// the 64 KiB read buffer (no line text filled and copied per record). The
// reader looks at the bytes waiting in the buffer itself: one pass sixteen
// bytes at a time finds a line's end and, for a line of up to 63 bytes
// (nearly all), makes the bit masks of its full stops, its blanks and its
// bytes of 128 or more (line_scan.h). Its three fields are then found at
// once from the masks; only the three fields are copied, sixteen bytes at a
// time; a date written DD/MM/YYYY is checked sixteen bytes at once and read
// eight digits at a time (any other form goes through SpezzaData).
//
// A line of 64 to 127 bytes (a long name in another script: a Greek surname
// and a number fill 64 bytes soon) takes a second path: the same pass goes
// on over its next 64 bytes, the two halves are joined into 128-bit masks
// and split the same way. Any other line, longer or reaching the end of the
// buffer, goes through the file layer's own line reading
// (LeggiRigaInPosto) and is split byte by byte.
//
// A byte of 128 or more is either part of a UTF-8 sequence or a
// code-page-437 character, never a blank, a full stop or a semicolon, so a
// line with such bytes is split as it is stored; only its last character
// may take several bytes (InizioUltimo): it belongs to no field, unless the
// line does not end with a full stop (FineDeiCampi). A name
// with such bytes is copied as it is when TenutoComeScritto finds it kept
// as written, else read by AssegnaLetto, which decodes, normalises and
// counts columns.
#include "data/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "data/data_file.h"
#include "data/line_scan.h"
#include "data/text_file.h"
#include "text/unicode.h"

namespace {

using namespace lettura;

// Where the last character of a line as stored begins: its last byte when
// that is ASCII (nearly always: a line's last character is most often the
// date's full stop), else the start of the last character read from the
// line's last ASCII byte on (no UTF-8 sequence holds an ASCII byte).
std::size_t InizioUltimoAlto(std::string_view s) {
  std::size_t i = s.size() - 1;
  while (i > 0 && static_cast<unsigned char>(s[i - 1]) >= 0x80) --i;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t inizio = i;
  for (std::size_t k = 0; i < s.size(); i += k) {
    inizio = i;
    unicode::LeggiCarattere(p + i, s.size() - i, k);
  }
  return inizio;
}

inline std::size_t InizioUltimo(std::string_view s) {
  if (s.empty()) return 0;
  if (static_cast<unsigned char>(s.back()) < 0x80) [[likely]]
    return s.size() - 1;
  return InizioUltimoAlto(s);
}

// Where the scans of the fields of line `s` stop, as FineCampi states it
// (reader.h): the start of its last character, or after its last non-blank
// one when that is no full stop, there is room for one after it (`piena`:
// the line has 255 characters) and the line was not cut.
inline std::size_t FineDeiCampi(std::string_view s, bool piena = false, bool tagliata = false) {
  if (s.empty()) return 0;
  if (s.back() == SeparatoreCampi) [[likely]]
    return s.size() - 1;
  std::size_t j = s.size();
  while (j > 0 && Blank(s[j - 1])) --j;
  if (tagliata || j == 0 || s[j - 1] == SeparatoreCampi || (j == s.size() && piena)) return InizioUltimo(s);
  return j;
}

// DD/MM/YYYY, as nearly every date is written: when the day, the month and
// the year are two, two and four decimal digits, their values (which
// SpezzaData would give) into `giorno`, `mese` and `anno`. Characters 3 and
// 6 separate the parts and are never looked at. The six bytes after the
// field can be read too (it lies in a line with the margin of a RigaInPosto
// after it, or in a TipoFrase).
bool DataComune(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno) {
  if (d.size() != 10) return false;
#if defined(__SSE2__)
  // Sixteen bytes less '0' each: a digit is then 0 to 9, any other byte
  // above 9 (as unsigned bytes).
  const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data())), _mm_set1_epi8('0'));
  const auto cifra = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v)));
  // Characters 1-2, 4-5 and 7-10.
  if ((~cifra & 0b11'1101'1011u) != 0) return false;
  unsigned char c[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(c), v);
  std::uint64_t w;
  std::memcpy(&w, c, 8);
  // Each byte k of `coppie` is ten times digit k and digit k + 1; a
  // separator, cut to its low half, carries into no other byte.
  const std::uint64_t cifre = w & 0x0F0F'0F0F'0F0F'0F0Fu;
  const std::uint64_t coppie = cifre * 10 + (cifre >> 8);
  giorno = static_cast<TipoGiorno>(coppie);
  mese = static_cast<TipoMese>(coppie >> 24);
  anno = static_cast<std::uint16_t>((coppie >> 48 & 0xFF) * 100 + c[8] * 10 + c[9]);
  return true;
#else
  const auto cifre = [&](std::size_t i, std::size_t n) {
    int valore = 0;
    for (std::size_t k = i; k < i + n; ++k) {
      if (d[k] < '0' || d[k] > '9') return -1;
      valore = valore * 10 + (d[k] - '0');
    }
    return valore;
  };
  const int g = cifre(0, 2), m = cifre(3, 2), a = cifre(6, 4);
  if (g < 0 || m < 0 || a < 0) return false;
  giorno = static_cast<TipoGiorno>(g);
  mese = static_cast<TipoMese>(m);
  anno = static_cast<std::uint16_t>(a);
  return true;
#endif
}

void DataLetta(std::string_view campo, TipoData& d) {
  TipoFrase letta;
  AssegnaLetto(letta, campo);
  if (DataComune(letta, d.Giorno, d.Mese, d.Anno)) return;
  SpezzaData(letta, d.Giorno, d.Mese, d.Anno);
}

// The date of a date field as the line holds it (`alto`: with bytes of 128
// or more), through the one date rule: DataComune where it can, else
// SpezzaData, over the field's first 40 characters: its first 40 bytes when
// they are ASCII, else the TipoFrase AssegnaLetto makes of it.
[[gnu::always_inline]] inline void DataDelCampo(std::string_view campo, bool alto, TipoData& d) {
  if (alto) [[unlikely]]
    return DataLetta(campo, d);
  campo = {campo.data(), std::min(campo.size(), TipoFrase::kCapacita)};
  if (DataComune(campo, d.Giorno, d.Mese, d.Anno)) [[likely]]
    return;
  SpezzaData(campo, d.Giorno, d.Mese, d.Anno);
}

// A name of a line in place, `alti` what is known of its bytes of 128 or
// more (SenzaAlti, AltiLetti, AltiDaMaschere), as
// AssegnaLetto gives it: copied as it is when it is all ASCII or kept as
// written, as far as its first 40 columns; else through AssegnaLetto. Where
// a field lies in a line in place, the 32 bytes from any of its characters
// can be read (RigaInPosto::kMargine), and the 255 bytes of a TipoFrase
// take them: a short name is copied sixteen bytes at a time.
template <class Alti>
[[gnu::always_inline]] inline void AssegnaNome(TipoFrase& t, std::string_view campo, const Alti& alti) {
  std::size_t lunghezza = std::min(campo.size(), TipoFrase::kCapacita);
  if (alti.Alto(campo) &&
      !TenutoComeScritto(campo, lunghezza, [&](std::size_t w) { return alti.Maschere(campo, w); }))
    return AssegnaLetto(t, campo);
  if (lunghezza > 32) return t.AssegnaMisurato({campo.data(), lunghezza});
  std::memcpy(t.begin(), campo.data(), 16);
  if (lunghezza > 16) std::memcpy(t.begin() + 16, campo.data() + 16, 16);
  t.ImpostaLunghezza(lunghezza);
}

// What the reader knows of the bytes of 128 or more of a line's fields:
// whether a field has any (Alto), and their masks as TenutoComeScritto
// takes them (Maschere). Of a line with none; from the bytes themselves;
// from the masks of a line of at most 127 bytes.
struct SenzaAlti {
  bool Alto(std::string_view) const { return false; }
  MaschereAlti Maschere(std::string_view, std::size_t) const { return {}; }
};

struct AltiLetti {
  bool Alto(std::string_view campo) const {
    for (const char c : campo)
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
  }
  MaschereAlti Maschere(std::string_view campo, std::size_t w) const { return MaschereDiAlti(campo, w); }
};

#if defined(__SSE2__)
template <class M>
struct AltiDaMaschere {
  std::string_view s;
  M alti, coda;
  M Di(M m, std::string_view campo, std::size_t w) const {
    const std::size_t n = campo.size() - w;
    return m >> (static_cast<std::size_t>(campo.data() - s.data()) + w) & (n >= 64 ? ~std::uint64_t{0} : Primi(n));
  }
  bool Alto(std::string_view campo) const {
    return (alti >> static_cast<std::size_t>(campo.data() - s.data()) & Primi<M>(campo.size())) != 0;
  }
  MaschereAlti Maschere(std::string_view campo, std::size_t w) const {
    if (w >= campo.size()) return {};
    return {static_cast<std::uint64_t>(Di(alti, campo, w)), static_cast<std::uint64_t>(Di(coda, campo, w))};
  }
};
#endif

// Whether the line whose fields `scansione` finds is a record (else a
// note), its fields then in `p`: the one place where the program's reader
// makes a record.
template <class Scansione, class Alti>
[[gnu::always_inline]] inline bool Record(const Scansione& scansione, const Alti& alti, TipoPersona& p,
                                          TipoMese mese) {
  TreCampi campi;
  if (!scansione.Campi(campi)) return false;
  // Inlined, lambdas and all: this is the reader's inner loop.
  ComponiRecord(
      p, mese, [&](TipoData& d) __attribute__((always_inline)) { DataDelCampo(campi.data, alti.Alto(campi.data), d); },
      [&](TipoFrase& n, TipoFrase& c) __attribute__((always_inline)) {
        AssegnaNome(n, campi.nome, alti);
        AssegnaNome(c, campi.cognome, alti);
      });
  return true;
}

// A line as the file layer puts it together or finds it in place.
bool RecordDaRiga(const RigaInPosto& riga, TipoPersona& p, TipoMese mese) {
  const std::string_view s = riga.byte;
#if defined(__SSE2__)
  if (s.size() <= ScansioneMaschere<>::kMassimo) {
    const Maschere m = MaschereDi(s);
    return Record(ScansioneMaschere<>(s, m.punti, m.blank, FineDeiCampi(s, riga.piena, riga.tagliata)),
                  AltiDaMaschere<std::uint64_t>{s, m.alti, m.coda}, p, mese);
  }
#endif
  const ScansioneSemplice scansione{s, FineDeiCampi(s, riga.piena, riga.tagliata)};
  if (!riga.alti) return Record(scansione, SenzaAlti{}, p, mese);
  return Record(scansione, AltiLetti{}, p, mese);
}

#if defined(__SSE2__)
// A line of at most 63 bytes with its masks.
[[gnu::always_inline]] inline bool RecordBreve(std::string_view s, const Maschere& m, TipoPersona& p, TipoMese mese) {
  const ScansioneMaschere<> scansione(s, m.punti, m.blank, FineDeiCampi(s));
  if (m.alti == 0) return Record(scansione, SenzaAlti{}, p, mese);
  return Record(scansione, AltiDaMaschere<std::uint64_t>{s, m.alti, m.coda}, p, mese);
}

// A line of 64 to 127 bytes, its masks `basso` (bytes 0-63) and `alto`
// (from 64 on).
[[gnu::always_inline]] inline bool RecordMedio(std::string_view s, const Maschere& basso, const Maschere& alto,
                                               TipoPersona& p, TipoMese mese) {
  const auto unite = [](std::uint64_t b, std::uint64_t a) { return Maschera128{a} << 64 | b; };
  const Maschera128 punti = unite(basso.punti, alto.punti), blank = unite(basso.blank, alto.blank);
  const Maschera128 alti = unite(basso.alti, alto.alti), coda = unite(basso.coda, alto.coda);
  return Record(ScansioneMaschere<Maschera128>(s, punti, blank, FineDeiCampi(s)), AltiDaMaschere<Maschera128>{s, alti, coda}, p, mese);
}
#endif

// PrelevaPersona, from the read buffer wherever the line lies there, with
// what a usual line goes through inlined into it.
void PrelevaDalBuffer(TipoPersona& p, bool& trovata, TipoMese mese) {
  trovata = true;
  for (;;) {
    if (FineDati()) {
      trovata = false;
      return;
    }
#if defined(__SSE2__)
    // The usual line, short and whole in the buffer: its end found and its
    // masks made in one pass. Any line of up to 63 bytes that ends in the
    // buffer is taken here, so the file layer's line reading below hands
    // out longer lines only, or lines put together across reads.
    const std::string_view attesa = FileDati.InAttesa();
    std::size_t n = 0;
    Maschere m;
    if (RigaCorta(attesa.data(), attesa.size(), n, m)) {
      FileDati.ConsumaRiga(n);
      if (RecordBreve(attesa.substr(0, n), m, p, mese)) return;
      continue;
    }
    // A line of 64 to 127 bytes: the same pass goes on over its next 64
    // bytes (RigaCorta's masks then hold the line's first 64).
    if (Maschere alto; attesa.size() > 64 && RigaCorta(attesa.data() + 64, attesa.size() - 64, n, alto)) {
      n += 64;
      FileDati.ConsumaRiga(n);
      if (RecordMedio(attesa.substr(0, n), m, alto, p, mese)) return;
      continue;
    }
#endif
    const RigaInPosto riga = FileDati.LeggiRigaInPosto();
    if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
    if (RecordDaRiga(riga, p, mese)) return;
  }
}

}  // namespace

void PrelevaPersona(TipoPersona& p, bool& trovata) { PrelevaDalBuffer(p, trovata, 0); }

void PrelevaPersona(TipoPersona& p, bool& trovata, TipoMese mese) { PrelevaDalBuffer(p, trovata, mese); }
