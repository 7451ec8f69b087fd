// The reader the program runs: PrelevaPersona. Its one contract is to give
// exactly the records that the rules give (PrelevaPersonaPiana, reader.cpp),
// for every file and however the reads cut it; the tests and the reader's
// fuzz target compare the two. Everything here is about speed.
//
// Where the time goes and what is done about it: every line lies in place in
// the 64 KiB read buffer (no line text filled and copied per record). The
// reader looks at the bytes waiting in the buffer itself: one pass sixteen
// bytes at a time (32 on x86-64-v3, below) finds a line's end and, for a
// line of up to 63 bytes (nearly all), makes the bit masks of its full
// stops, its blanks and its bytes of 128 or more, lead and continuation
// bytes apart. Its three fields are then found at once from the masks, each
// field's start the first non-blank after a full stop, rather than one
// after the other (a line whose fields do not fall so, a field opening with
// a full stop for one, is scanned field by field over the same masks); only
// the three fields are copied, sixteen bytes at a time; a date written
// DD/MM/YYYY is checked sixteen bytes at once and read eight digits at a
// time (any other form goes through SpezzaData).
//
// A line of 64 to 127 bytes (a long name in another script: a Greek surname
// and a number fill 64 bytes soon) takes a second path: the same pass goes
// on over its next 64 bytes into masks of their own (RigaMedia), the two
// halves are joined into 128-bit masks and split the same way
// (ScansioneMaschere<Maschera128>), and each name of up to 63 bytes is then
// read as a short line's, with the masks of its own bytes taken out of the
// line's. Any other line, longer or reaching the end of the buffer, goes
// through the file layer's own line reading (LeggiRigaInPosto) and is split
// byte by byte.
//
// A byte of 128 or more is either part of a UTF-8 sequence or a
// code-page-437 character, never a blank, a full stop or a semicolon, so a
// line with such bytes is split as it is stored, with the same masks; only
// its last character, which belongs to no field, may take several bytes
// (InizioUltimo). Its fields are then read as AssegnaLetto reads a text,
// without decoding where the masks show a name to be one that is kept as it
// is (TuttaStabile), when it has at most 40 columns:
// - two-byte letters only: Latin ones (U+0080 to U+02FF: each one column,
//   none changed by NFC) by their lead byte alone; from the first other
//   one on (Greek, Cyrillic, Hebrew, Arabic), each looked up by its two
//   bytes as they stand, in unicode's table of the characters that
//   ColonneStabili keeps as they are (no mark, nothing NFC changes or
//   joins), so that a lead that begins no two-byte letter finds nothing
//   (on x86-64-v3 sixteen bytes at a time first, DueByteNoti);
// - three-byte characters only (Chinese, Japanese): each looked up by the
//   character its bytes make, after a check that the lead is one of three
//   bytes and the form not overlong; a wide one counts two columns;
// - both kinds mixed, in one loop that checks each lead's continuation
//   bytes against the masks.
// Such a name is copied as it is, sixteen bytes at a time. One that is
// kept as it is but has more than 40 columns, or one with a character not
// yet asked of ColonneStabili, is cut or asked character by character from
// the masks (StabileDaMaschere); any other name (marks, characters NFC
// changes, four-byte characters, bytes of code page 437) goes through
// AssegnaLetto, which decodes, normalises and counts columns.
//
// The loop itself, with the steps of a usual line that differ by processor,
// is in fast_reader_loop.inc, which this file includes twice: once for every
// processor, and on x86-64 once more with every function built for
// x86-64-v3 (AVX2, BMI2). There a line's masks are made 32 bytes at a time,
// and a two-byte name's letters are checked sixteen at once against a bit
// for each known letter (unicode::dettaglio::stabili_due_byte). The program
// picks one build as it starts, by what the C library found of the
// processor. Everything else is written once, here, and inlined into both;
// the tests and the fuzz target read every file with both
// (dettaglio::LeggiPerOgniProcessore). Measured figures are in
// doc/DEVELOPMENT.md.
#include "data/reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/data_file.h"
#include "data/text_file.h"
#include "console/unicode.h"

#if defined(__x86_64__) && defined(__ELF__)
// The C library's header is written in C: its _Bool is C++'s bool (g++
// takes _Bool as its own extension, clang does not).
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define FESTIVA_DUE_LIVELLI 1
#include <immintrin.h>
#endif

namespace {

#if !defined(__SSE2__)
constexpr bool Cifra(char c) { return c >= '0' && c <= '9'; }
#endif

// The blanks from 0-based index `i` on, skipped as far as `ultimo`, where
// the line's last character begins: that one is never skipped.
std::size_t SaltaBlank(std::string_view s, std::size_t i, std::size_t ultimo) {
  while (i < ultimo && Blank(s[i])) ++i;
  return i;
}

// The first full stop in s[i, fine), or `fine`: eight bytes at a time.
std::size_t CercaPunto(std::string_view s, std::size_t i, std::size_t fine) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t k01 = 0x0101010101010101u;
    constexpr std::uint64_t k80 = 0x8080808080808080u;
    while (i + 8 <= fine) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      const std::uint64_t v = w ^ (SeparatoreCampi * k01);
      // The lowest flag is exact; a borrow may only flag bytes above it.
      if (const std::uint64_t punti = (v - k01) & ~v & k80; punti != 0)
        return i + static_cast<std::size_t>(std::countr_zero(punti) / 8);
      i += 8;
    }
  }
  while (i < fine && s[i] != SeparatoreCampi) ++i;
  return i;
}

// The next field of `s` from the 0-based index `i`, as a view of the line.
// Both scans stop where the line's last character begins (`ultimo`), so it
// never belongs to a field; a field's first character is taken as it is,
// even a full stop. `i` is left after the field's full stop, or at
// `ultimo` when the scan reaches it. The line may hold UTF-8 letters still
// to decode (see RigaInPosto): a scan that steps into one meets no blank
// and no full stop there.
std::string_view Campo(std::string_view s, std::size_t& i, std::size_t ultimo) {
  i = SaltaBlank(s, i, ultimo);
  if (i >= ultimo) return s.substr(i, 0);
  const std::size_t inizio = i;
  i = CercaPunto(s, i + 1, ultimo);
  const std::string_view campo = s.substr(inizio, i - inizio);
  if (i < ultimo) ++i;  // the full stop
  return campo;
}

std::size_t Ultimo(std::string_view s) { return s.empty() ? 0 : s.size() - 1; }

bool TuttoAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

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

// DD/MM/YYYY, as nearly every date is written: when the day, the month and
// the year are two, two and four decimal digits, their values (which
// SpezzaData would give) into `giorno`, `mese` and `anno`, read eight
// digits at a time. Characters 3 and 6 separate the parts and are never
// looked at. The six bytes after the field can be read too (it lies in a
// line with the margin of a RigaInPosto after it, or in a TipoFrase).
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
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t w;
    std::memcpy(&w, d.data(), 8);
    std::uint16_t coda;
    std::memcpy(&coda, d.data() + 8, 2);
    // Characters 1-2, 4-5 and 7-8 of the first eight, then 9-10: a byte is
    // a digit when its high half is 3 and adding 6 leaves it 3. A carry out
    // of a separator can only make a digit look like none.
    constexpr std::uint64_t kCifre = 0xFFFF'00FF'FF00'FFFFu;
    constexpr std::uint64_t kAlte = 0xF0F0'F0F0'F0F0'F0F0u, k30 = 0x3030'3030'3030'3030u, k06 = 0x0606'0606'0606'0606u;
    const auto non_cifre = [&](std::uint64_t v) { return ((v & kAlte) ^ k30) | (((v + k06) & kAlte) ^ k30); };
    if (((non_cifre(w) & kCifre) | (non_cifre(coda) & 0xFFFF)) != 0) return false;
    // Each byte k of `coppie` is ten times digit k and digit k + 1.
    const std::uint64_t cifre = w & 0x0F0F'0F0F'0F0F'0F0Fu;
    const std::uint64_t coppie = cifre * 10 + (cifre >> 8);
    giorno = static_cast<TipoGiorno>(coppie);
    mese = static_cast<TipoMese>(coppie >> 24);
    anno = static_cast<std::uint16_t>((coppie >> 48 & 0xFF) * 100 + (coda & 0x0F) * 10 + (coda >> 8 & 0x0F));
    return true;
  } else {
    const auto cifre = [&](std::size_t i, std::size_t n) {
      int valore = 0;
      for (std::size_t k = i; k < i + n; ++k) {
        if (!Cifra(d[k])) return -1;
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
  }
#endif
}

// The date of a date field as the line holds it: DataComune where it can,
// else SpezzaData. `campo` holds the field's first 40 characters only: its
// first 40 bytes when they are ASCII, a TipoFrase otherwise (where 40
// characters may take more than 40 bytes).
inline void LeggiData(std::string_view campo, TipoData& data) {
  if (DataComune(campo, data.Giorno, data.Mese, data.Anno)) [[likely]]
    return;
  SpezzaData(campo, data.Giorno, data.Mese, data.Anno);
}

// Copies `n` bytes at `da` into a TipoFrase's characters from `a` on, as
// far as its 40 characters. Where a field lies in a line in place, the 16
// bytes from any of its characters can be read (RigaInPosto::kMargine), so
// short runs are copied sixteen bytes at once.
void CopiaInFrase(char* frase, std::size_t a, const char* da, std::size_t n) {
  if (n <= 16 && a + 16 <= TipoFrase::kCapacita) {
    std::memcpy(frase + a, da, 16);
  } else if (a < TipoFrase::kCapacita) {
    std::memcpy(frase + a, da, std::min(n, TipoFrase::kCapacita - a));
  }
}

// A field of a line in place, given to a TipoFrase as it is.
void AssegnaDaRiga(TipoFrase& t, std::string_view campo) {
  CopiaInFrase(t.begin(), 0, campo.data(), campo.size());
  t.ImpostaLunghezza(campo.size());
}

// The fields a record is made of.
struct TreCampi {
  std::string_view nome, cognome, data;
};

// The scans of a line, byte by byte (any line).
struct ScansioneSemplice {
  std::string_view s;
  std::size_t ultimo;
  std::size_t Salta(std::size_t i) const { return SaltaBlank(s, i, ultimo); }
  std::string_view Prossimo(std::size_t& i) const { return Campo(s, i, ultimo); }
  bool Campi(TreCampi& campi) const;
};

// The first three fields of line `s`, one after the other; false for a
// note.
template <class Scansione>
bool CampiInFila(std::string_view s, const Scansione& scansione, TreCampi& campi) {
  // The first non-blank character, the last one of the line included; the
  // first field starts there.
  std::size_t i = scansione.Salta(0);
  if (i < s.size() && s[i] == CarIdentNota) return false;
  campi.nome = scansione.Prossimo(i);
  campi.cognome = scansione.Prossimo(i);
  campi.data = scansione.Prossimo(i);
  return true;
}

bool ScansioneSemplice::Campi(TreCampi& campi) const { return CampiInFila(s, *this, campi); }

#if defined(__SSE2__)
// The masks of a line of at most 63 bytes, bit k for its byte k: its full
// stops, its blanks (and tabs), its bytes of 128 or more, and among those
// the continuation bytes 80-BF of UTF-8.
struct Maschere {
  std::uint64_t punti = 0, blank = 0, alti = 0, coda = 0;
};

// The masks of a line of 64 to 127 bytes: bit k for its byte k, in two
// words (g++ and clang compute with them as with pairs of 64-bit words).
__extension__ using Maschera128 = unsigned __int128;

// The bits of positions 0 to n - 1, n below the bits of M.
template <class M = std::uint64_t>
constexpr M Primi(std::size_t n) { return (M{1} << n) - 1; }
// The lowest bit set in `m`, which has one.
inline std::size_t PrimoBit(std::uint64_t m) { return static_cast<std::size_t>(__builtin_ctzll(m)); }
inline std::size_t PrimoBit(Maschera128 m) {
  const auto basso = static_cast<std::uint64_t>(m);
  return basso != 0 ? PrimoBit(basso) : 64 + PrimoBit(static_cast<std::uint64_t>(m >> 64));
}

// Adds the masks of the sixteen bytes `v` at byte `k` of a line, and
// returns those of its line ends (CR, LF, Ctrl-Z).
inline unsigned AggiungiMaschere(__m128i v, std::size_t k, Maschere& m) {
  const auto maschera = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
  m.punti |= std::uint64_t{maschera(_mm_cmpeq_epi8(v, _mm_set1_epi8(SeparatoreCampi)))} << k;
  m.blank |= std::uint64_t{maschera(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))))} << k;
  m.alti |= std::uint64_t{maschera(v)} << k;
  // Compared as signed bytes.
  m.coda |= std::uint64_t{maschera(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)))} << k;
  return FiniRiga16(v);
}

// The masks of a line of at most 63 bytes, lying with the margin of a
// RigaInPosto after it.
Maschere MaschereDi(std::string_view s) {
  Maschere m;
  for (std::size_t k = 0; k < s.size(); k += 16)
    AggiungiMaschere(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k)), k, m);
  m.alti &= Primi(s.size());
  m.coda &= Primi(s.size());
  return m;
}

// The same scans over the masks of a line of at most 63 bytes (nearly all),
// or with Maschera128 of at most 127: each skip or search is then a few
// instructions.
template <class M = std::uint64_t>
class ScansioneMaschere {
 public:
  static constexpr std::size_t kMassimo = 8 * sizeof(M) - 1;

  // Only positions below the last character, which begins at `ultimo`,
  // are ever scanned.
  ScansioneMaschere(std::string_view s, M punti, M blank, std::size_t ultimo)
      : s_(s), ultimo_(ultimo), punti_(punti & Primi<M>(ultimo_)), blank_(blank & Primi<M>(ultimo_)) {}
  ScansioneMaschere(std::string_view s, const Maschere& m, std::size_t ultimo)
      : ScansioneMaschere(s, m.punti, m.blank, ultimo) {}
  ScansioneMaschere(std::string_view s, const Maschere& m) : ScansioneMaschere(s, m, Ultimo(s)) {}

  std::size_t Salta(std::size_t i) const {
    if (i >= ultimo_) return i;
    const M pieni = ~blank_ & (~M{0} << i) & Primi<M>(ultimo_);
    return pieni != 0 ? PrimoBit(pieni) : ultimo_;
  }

  std::string_view Prossimo(std::size_t& i) const {
    i = Salta(i);
    if (i >= ultimo_) return s_.substr(i, 0);
    const std::size_t inizio = i;
    const M dopo = punti_ & (~M{0} << (inizio + 1));
    const std::size_t fine = dopo != 0 ? PrimoBit(dopo) : ultimo_;
    i = dopo != 0 ? fine + 1 : ultimo_;
    return s_.substr(inizio, fine - inizio);
  }

  // The first three fields; false for a note. In the usual line the first
  // two end at a full stop, the third at one or at the last character, and
  // none begins with a full stop: they are then the stretches from the
  // first non-blank after each of the first two full stops (after none for
  // the first) to the next, all found at once rather than one after the
  // other.
  bool Campi(TreCampi& campi) const {
    const M p1 = punti_, p2 = p1 & (p1 - 1), p3 = p2 & (p2 - 1);
    if (p2 != 0) {
      // The top bit, beyond the last character, stands for no non-blank.
      const M pieni = (~blank_ & Primi<M>(ultimo_)) | M{1} << kMassimo;
      const auto dopo = [](std::size_t k) { return ~M{0} << (k + 1); };
      const std::size_t d1 = PrimoBit(p1), d2 = PrimoBit(p2), d3 = p3 != 0 ? PrimoBit(p3) : ultimo_;
      const std::size_t i1 = PrimoBit(pieni), i2 = PrimoBit(pieni & dopo(d1)), i3 = PrimoBit(pieni & dopo(d2));
      if (i1 < d1 && i2 < d2 && i3 < d3) {
        if (s_[i1] == CarIdentNota) return false;
        const char* const d = s_.data();
        campi = {{d + i1, d1 - i1}, {d + i2, d2 - i2}, {d + i3, d3 - i3}};
        return true;
      }
    }
    return CampiInFila(s_, *this, campi);
  }

 private:
  std::string_view s_;
  std::size_t ultimo_;
  M punti_, blank_;
};
#endif

// A decoded line's fields, taken in one pass over it: false for a note.
// The names are copied only for a record of `mese`, or of every month when
// `mese` is 0. The line lies in a buffer with the margin of a RigaInPosto.
template <class Scansione>
bool RecordConScansione(const Scansione& scansione, TipoPersona& p, TipoMese mese) {
  TreCampi campi;
  if (!scansione.Campi(campi)) return false;
  const auto [nome, cognome, data] = campi;
  LeggiData(data.substr(0, TipoFrase::kCapacita), p.DataNas);
  if (mese != 0 && p.DataNas.Mese != mese) return true;
  AssegnaDaRiga(p.Nome, nome);
  AssegnaDaRiga(p.Cognome, cognome);
  return true;
}

// Whether the decoded line `s` is a record (else a note), its fields then
// in `p` as RecordConScansione takes them.
bool RecordDaRiga(std::string_view s, TipoPersona& p, TipoMese mese) {
#if defined(__SSE2__)
  if (s.size() <= ScansioneMaschere<>::kMassimo) return RecordConScansione(ScansioneMaschere<>(s, MaschereDi(s)), p, mese);
#endif
  return RecordConScansione(ScansioneSemplice{s, Ultimo(s)}, p, mese);
}

// The date field through the one date rule: as it lies in the line when it
// is all ASCII, else its characters read first.
[[gnu::always_inline]] inline void DataDelCampo(std::string_view data, bool ascii, TipoData& d) {
  if (ascii) return LeggiData(data.substr(0, TipoFrase::kCapacita), d);
  TipoFrase letta;
  AssegnaLetto(letta, data);
  LeggiData(letta, d);
}

// A line with bytes of 128 or more, as it is stored (at most 255
// characters): no UTF-8 sequence and no code-page-437 character holds a
// blank, a full stop or a semicolon, so its fields are found in its stored
// bytes, all but those of its last character, and only they are read, as
// AssegnaLetto reads a text. The line lies with the margin of a
// RigaInPosto after it.
template <class Scansione>
bool RecordLetto(const Scansione& scansione, TipoPersona& p, TipoMese mese) {
  TreCampi campi;
  if (!scansione.Campi(campi)) return false;
  const auto [nome, cognome, data] = campi;
  DataDelCampo(data, TuttoAscii(data), p.DataNas);
  if (mese != 0 && p.DataNas.Mese != mese) return true;
  AssegnaLetto(p.Nome, nome);
  AssegnaLetto(p.Cognome, cognome);
  return true;
}

#if defined(__SSE2__)
// Whether the name s[da, fine) of a short line, its lead bytes `testa` and
// continuation bytes `coda` (from the line's masks), has every byte of 128
// or more in a two- or three-byte UTF-8 sequence of a character that
// unicode::ColonneStabili keeps as it is: it is then its own NFC, and its
// first 40 columns end at `taglio`. The columns are counted from the masks:
// each stretch of ASCII between two lead bytes at once, then the character
// the lead begins. A lead announces its continuation bytes; they must be
// exactly those of the name.
[[gnu::always_inline]] inline bool StabileDaMaschere(std::string_view s, std::size_t da, std::size_t fine,
                                                     std::uint64_t testa, std::uint64_t coda, std::size_t& taglio) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  constexpr std::size_t kColonne = TipoFrase::kCapacita;
  std::uint64_t annunciati = 0;
  std::size_t colonne = 0, dopo = da;
  taglio = fine;
  const auto ascii = [&](std::size_t fino) {
    colonne += fino - dopo;
    if (taglio == fine && colonne > kColonne) taglio = fino - (colonne - kColonne);
  };
  for (std::uint64_t l = testa; l != 0; l &= l - 1) {
    const std::size_t k = PrimoBit(l);
    if (k < dopo) return false;
    ascii(k);
    const unsigned b = p[k];
    int w = 1;
    std::size_t lunghezza = 2;
    // Only a whole sequence is asked of ColonneStabili: the bytes of code
    // page 437 that merely look like a lead never make it draw classes
    // from utf8proc (and load a locale for the C library's widths).
    if (b >= 0xC2 && b <= 0xDF) {
      if ((coda >> (k + 1) & 1) == 0) return false;
      // Every character asked, Latin letters too, so that TuttaStabile
      // finds them known the next time.
      w = unicode::ColonneStabili((b & 0x1Fu) << 6 | (p[k + 1] & 0x3Fu));
    } else if (b >= 0xE0 && b <= 0xEF) {
      if ((coda >> (k + 1) & 3) != 3) return false;
      lunghezza = 3;
      const char32_t c = (b & 0x0Fu) << 12 | (p[k + 1] & 0x3Fu) << 6 | (p[k + 2] & 0x3Fu);
      // An overlong form is no character; a surrogate has no columns.
      w = c >= 0x800 ? unicode::ColonneStabili(c) : 0;
    } else {
      return false;
    }
    if (w == 0) return false;
    annunciati |= Primi(lunghezza - 1) << (k + 1);
    if (taglio == fine && colonne + static_cast<std::size_t>(w) > kColonne) taglio = k;
    colonne += static_cast<std::size_t>(w);
    dopo = k + lunghezza;
  }
  if (annunciati != coda) return false;
  ascii(fine);
  return true;
}
#endif

namespace per_ogni_processore {
constexpr bool kV3 = false;
#include "data/fast_reader_loop.inc"
}  // namespace per_ogni_processore

#if defined(FESTIVA_DUE_LIVELLI)
// Every function of the loop built a second time, for x86-64-v3.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("arch=x86-64-v3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")
#endif
namespace per_v3 {
constexpr bool kV3 = true;
#include "data/fast_reader_loop.inc"
}  // namespace per_v3
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Whether the processor has all of x86-64-v3, as the C library found it
// when the program started: asking it costs no instruction of its own that
// a virtual machine would trap (the cpuid calls of target_clones' chooser,
// dozens of microseconds there).
bool ProcessoreV3() {
  return CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) &&
         CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(FMA) &&
         CPU_FEATURE_ACTIVE(LZCNT) && CPU_FEATURE_ACTIVE(MOVBE) && CPU_FEATURE_ACTIVE(CMPXCHG16B) &&
         CPU_FEATURE_ACTIVE(LAHF64_SAHF64) && CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(SSE3) &&
         CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) && CPU_FEATURE_ACTIVE(SSE4_2);
}

// Picked as the program starts, so that a record costs no test of whether
// it has been picked.
void (*const kScelto)(TipoPersona&, bool&, TipoMese) =
    ProcessoreV3() ? per_v3::PrelevaDalBuffer : per_ogni_processore::PrelevaDalBuffer;
#else
void (*const kScelto)(TipoPersona&, bool&, TipoMese) = per_ogni_processore::PrelevaDalBuffer;
#endif

void (*PrelevaDalBuffer)(TipoPersona&, bool&, TipoMese) = kScelto;

}  // namespace

void PrelevaPersona(TipoPersona& p, bool& trovata) { PrelevaDalBuffer(p, trovata, 0); }

void PrelevaPersona(TipoPersona& p, bool& trovata, TipoMese mese) { PrelevaDalBuffer(p, trovata, mese); }

void dettaglio::LeggiPerOgniProcessore(bool si) {
  PrelevaDalBuffer = si ? per_ogni_processore::PrelevaDalBuffer : kScelto;
}
