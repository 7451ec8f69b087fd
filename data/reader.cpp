#include "data/reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/crt.h"
#include "data/data_file.h"
#include "data/integer.h"
#include "data/utf8_decoder.h"

namespace {

// Where the reader skips blanks (before a field, before a note's
// semicolon), a tab counts as one; inside a field it is an ordinary
// character.
constexpr bool Blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool Cifra(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ErroreLettura(int stato) { ErroreFileDati(stato, " durante la lettura dal file "); }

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
  if (i >= ultimo) return {};
  const std::size_t inizio = i;
  i = CercaPunto(s, i + 1, ultimo);
  const std::string_view campo = s.substr(inizio, i - inizio);
  if (i < ultimo) ++i;  // the full stop
  return campo;
}

std::size_t Ultimo(std::string_view s) { return s.empty() ? 0 : s.size() - 1; }

// Characters da..a (1-based, inclusive) of `d`: empty when they begin
// beyond its end, cut at its end when they reach beyond it.
std::string_view Tratto(std::string_view d, std::size_t da, std::size_t a) {
  if (da > d.size()) return {};
  return d.substr(da - 1, (a < d.size() ? a : d.size()) - da + 1);
}

// The value of a date part, or 0 when it does not convert. Two or four
// decimal digits, as nearly every date has them, give at once the value
// ConvertiIntero gives them; anything else goes through it.
std::int32_t ValoreParte(std::string_view parte) {
  if (parte.size() == 2 && Cifra(parte[0]) && Cifra(parte[1])) return (parte[0] - '0') * 10 + (parte[1] - '0');
  if (parte.size() == 4 && Cifra(parte[0]) && Cifra(parte[1]) && Cifra(parte[2]) && Cifra(parte[3]))
    return ((parte[0] - '0') * 10 + (parte[1] - '0')) * 100 + (parte[2] - '0') * 10 + (parte[3] - '0');
  return ConvertiIntero(parte).valore;
}

}  // namespace

char PrimoCar(const TipoRiga& s) {
  // Unlike the field scan, this looks at the last character too.
  const std::size_t i = SaltaBlank(s, 0, Ultimo(s));
  return i < s.size() && !Blank(s[i]) ? s[i] : ' ';
}

void PrelevaDaI(const TipoRiga& s, std::int16_t& i, TipoFrase& campo) {
  // A position already at the last character or beyond stays where it is.
  if (i >= static_cast<std::int16_t>(s.size())) {
    campo.Svuota();
    return;
  }
  auto indice = static_cast<std::size_t>(i - 1);
  campo.Assegna(Campo(s, indice, Ultimo(s)));
  i = static_cast<std::int16_t>(indice + 1);
}

void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno) {
  // Characters 3 and 6 separate the parts and are never looked at.
  const auto cifre = [&](std::size_t i, std::size_t n) {
    int valore = 0;
    for (std::size_t k = i; k < i + n; ++k) {
      if (!Cifra(d[k])) return -1;
      valore = valore * 10 + (d[k] - '0');
    }
    return valore;
  };
  // DD/MM/YYYY, as nearly every date is written: each part is two or four
  // digits, whose value ValoreParte gives at once anyway.
  if (d.size() == 10) {
    const int g = cifre(0, 2), m = cifre(3, 2), a = cifre(6, 4);
    if (g >= 0 && m >= 0 && a >= 0) {
      giorno = static_cast<TipoGiorno>(g);
      mese = static_cast<TipoMese>(m);
      anno = static_cast<std::uint16_t>(a);
      return;
    }
  }
  giorno = static_cast<TipoGiorno>(ValoreParte(Tratto(d, 1, 2)));
  mese = static_cast<TipoMese>(ValoreParte(Tratto(d, 4, 5)));
  anno = static_cast<std::uint16_t>(ValoreParte(Tratto(d, 7, d.size())));
}

bool FineDati() {
  const bool fine = FileDati.Fine();
  if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
  return fine;
}

namespace {

enum class Esito { kNota, kPersona, kDaDecodificare };

// A field decoded, before it is known whether the whole line can be; with
// room for a word copied whole past its 40 characters.
struct Decodificato {
  char byte[64 + 32];
  std::size_t n = 0;
  std::string_view view() const { return {byte, n}; }
};

// The one character a UTF-8 letter reads as, or -1 when it reads as
// anything else: several characters or none, or a blank, a tab, a full stop
// or a semicolon, which would move the fields.
int Codice(char32_t c) {
  if (c < 0x100 && kLatino437[c - 0x80] != 0) return kLatino437[c - 0x80];
  const Carattere437 letto = Cp437Di(c);
  if (letto.n != 1 || Blank(letto.byte[0]) || letto.byte[0] == SeparatoreCampi || letto.byte[0] == CarIdentNota)
    return -1;
  return static_cast<unsigned char>(letto.byte[0]);
}

// Whether no byte of `s` is 128 or more: a word at a time.
bool SoloAscii(std::string_view s) {
  std::uint64_t alti = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    alti |= w;
  }
  for (; i < s.size(); ++i) alti |= static_cast<unsigned char>(s[i]);
  return (alti & 0x8080808080808080u) == 0;
}

// The decoded field, or false when a letter in it reads as anything but one
// character that is no blank, tab, full stop or semicolon. Runs of ASCII
// are copied a word at a time.
bool CampoSemplice(std::string_view byte, Decodificato& campo) {
  constexpr std::uint64_t k80 = 0x8080808080808080u;
  const char* p = byte.data();
  const char* const fine = p + byte.size();
  char* d = campo.byte;
  char* const pieno = campo.byte + TipoFrase::kCapacita;
  while (p < fine && d < pieno) {
    if constexpr (std::endian::native == std::endian::little) {
      if (fine - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        std::memcpy(d, &w, 8);
        const std::uint64_t alti = w & k80;
        const auto k = alti == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(alti) / 8);
        p += k;
        d += k;
        if (k == 8 || d >= pieno) continue;
      }
    }
    const auto b = static_cast<unsigned char>(*p);
    char32_t c = 0;
    const int k = b >= 0x80 ? SequenzaUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(fine - p), c) : 0;
    if (k == 0) {
      *d++ = *p++;
      continue;
    }
    const int code = Codice(c);
    if (code < 0) return false;
    *d++ = static_cast<char>(code);
    p += k;
  }
  // Past its 40 characters the field keeps nothing more, but a letter there
  // that reads as a full stop, a blank or several characters still moves
  // the fields: the line is then decoded whole.
  while (p < fine) {
    char32_t c = 0;
    const int k = static_cast<unsigned char>(*p) >= 0x80
                      ? SequenzaUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(fine - p), c)
                      : 0;
    if (k > 0 && Codice(c) < 0) return false;
    p += k > 0 ? k : 1;
  }
  campo.n = std::min(static_cast<std::size_t>(d - campo.byte), TipoFrase::kCapacita);
  return true;
}

// The scans of a line, byte by byte (any line).
struct ScansioneSemplice {
  std::string_view s;
  std::size_t ultimo;
  std::size_t Salta(std::size_t i) const { return SaltaBlank(s, i, ultimo); }
  std::string_view Prossimo(std::size_t& i) const { return Campo(s, i, ultimo); }
  bool Ascii(std::string_view campo) const { return SoloAscii(campo); }
  bool Decodifica(std::string_view campo, Decodificato& d) const { return CampoSemplice(campo, d); }
};

#if defined(__SSE2__)
// The same scans over masks of the line's full stops and blanks, made
// sixteen bytes at a time, for a line of at most 64 bytes (nearly all):
// each skip or search is then one instruction.
class ScansioneMaschere {
 public:
  static constexpr std::size_t kMassimo = 64;

  ScansioneMaschere(std::string_view s, std::size_t ultimo) : s_(s), ultimo_(ultimo) {
    for (std::size_t k = 0; k < s.size(); k += 16) {
      // RigaInPosto::kMargine: the bytes past the line can be read.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k));
      const auto punti = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(SeparatoreCampi))));
      const auto blank = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')))));
      punti_ |= std::uint64_t{punti} << k;
      blank_ |= std::uint64_t{blank} << k;
      alti_ |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))} << k;
    }
    alti_ &= s.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << s.size()) - 1;
    // Only positions below ultimo are ever scanned.
    const std::uint64_t prima = (std::uint64_t{1} << ultimo) - 1;
    punti_ &= prima;
    blank_ &= prima;
  }

  std::size_t Salta(std::size_t i) const {
    if (i >= ultimo_) return i;
    const std::uint64_t pieni = ~blank_ & (~std::uint64_t{0} << i) & ((std::uint64_t{1} << ultimo_) - 1);
    return pieni != 0 ? static_cast<std::size_t>(std::countr_zero(pieni)) : ultimo_;
  }

  std::string_view Prossimo(std::size_t& i) const {
    i = Salta(i);
    if (i >= ultimo_) return {};
    const std::size_t inizio = i;
    const std::uint64_t dopo = punti_ & (~std::uint64_t{0} << (inizio + 1));
    const std::size_t fine = dopo != 0 ? static_cast<std::size_t>(std::countr_zero(dopo)) : ultimo_;
    i = dopo != 0 ? fine + 1 : ultimo_;
    return s_.substr(inizio, fine - inizio);
  }

  bool Ascii(std::string_view campo) const { return (alti_ & Dentro(campo)) == 0; }

  // CampoSemplice over the mask of the bytes of 128 or more: the ASCII
  // between two of them is copied sixteen bytes at a time.
  bool Decodifica(std::string_view campo, Decodificato& decodificato) const {
    const std::size_t da = static_cast<std::size_t>(campo.data() - s_.data());
    const std::size_t a = da + campo.size();
    char* d = decodificato.byte;
    const auto copia = [&](std::size_t inizio, std::size_t fine) {
      for (std::size_t k = inizio; k < fine; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + (k - inizio)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_.data() + k)));
      d += fine - inizio;
    };
    const auto* u = reinterpret_cast<const unsigned char*>(s_.data());
    std::size_t p = da;
    for (std::uint64_t alti = alti_ & Dentro(campo); alti != 0;) {
      const auto k = static_cast<std::size_t>(std::countr_zero(alti));
      copia(p, k);
      char32_t c = 0;
      const int n = SequenzaUtf8(u + k, a - k, c);
      if (n == 0) {
        *d++ = s_[k];
        p = k + 1;
      } else {
        const int code = Codice(c);
        if (code < 0) return false;
        *d++ = static_cast<char>(code);
        p = k + static_cast<std::size_t>(n);
      }
      alti &= p >= 64 ? 0 : ~std::uint64_t{0} << p;
    }
    copia(p, a);
    decodificato.n = std::min(static_cast<std::size_t>(d - decodificato.byte), TipoFrase::kCapacita);
    return true;
  }

 private:
  // The bits of the bytes of `campo`, a part of the line.
  std::uint64_t Dentro(std::string_view campo) const {
    const auto da = static_cast<std::size_t>(campo.data() - s_.data());
    if (campo.empty()) return 0;
    const std::uint64_t fino = da + campo.size() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (da + campo.size())) - 1;
    return fino & (~std::uint64_t{0} << da);
  }

  std::string_view s_;
  std::size_t ultimo_;
  std::uint64_t punti_ = 0, blank_ = 0, alti_ = 0;
};
#endif

// One line: a note, or the person it holds, taken in one pass over it.
template <class Scansione>
Esito PersonaCon(const RigaInPosto& riga, const Scansione& scansione, TipoPersona& p) {
  const std::string_view s = riga.byte;
  // The first non-blank character, the last one of the line included; the
  // first field starts there.
  std::size_t i = scansione.Salta(0);
  if (i < s.size() && s[i] == CarIdentNota) return Esito::kNota;

  const std::string_view nome = scansione.Prossimo(i);
  const std::string_view cognome = scansione.Prossimo(i);
  const std::string_view data = scansione.Prossimo(i);
  if (!riga.utf8) {
    p.Nome.Assegna(nome);
    p.Cognome.Assegna(cognome);
    // The date field is a TipoFrase: its first 40 characters.
    SpezzaData(data.substr(0, TipoFrase::kCapacita), p.DataNas.Giorno, p.DataNas.Mese, p.DataNas.Anno);
    return Esito::kPersona;
  }
  // A scan that reached the line's last character did not look at it: that
  // one must read as one character too. Nothing of P changes until the
  // whole line is known to read so.
  std::string_view campi[3] = {nome, cognome, data};
  Decodificato decodificati[3];
  for (int k = 0; k < 3; ++k) {
    if (scansione.Ascii(campi[k])) continue;
    if (!scansione.Decodifica(campi[k], decodificati[k])) return Esito::kDaDecodificare;
    campi[k] = decodificati[k].view();
  }
  Decodificato ultimo;
  if (i >= riga.ultimo && !s.empty() && static_cast<unsigned char>(s[riga.ultimo]) >= 0x80 &&
      !CampoSemplice(s.substr(riga.ultimo), ultimo))
    return Esito::kDaDecodificare;
  p.Nome.Assegna(campi[0]);
  p.Cognome.Assegna(campi[1]);
  SpezzaData(campi[2].substr(0, TipoFrase::kCapacita), p.DataNas.Giorno, p.DataNas.Mese, p.DataNas.Anno);
  return Esito::kPersona;
}

Esito Persona(const RigaInPosto& riga, TipoPersona& p) {
#if defined(__SSE2__)
  if (riga.byte.size() <= ScansioneMaschere::kMassimo)
    return PersonaCon(riga, ScansioneMaschere(riga.byte, riga.ultimo), p);
#endif
  return PersonaCon(riga, ScansioneSemplice{riga.byte, riga.ultimo}, p);
}

}  // namespace

void PrelevaPersona(TipoPersona& p, bool& trovata) {
  trovata = true;
  for (;;) {
    if (FineDati()) {
      trovata = false;
      return;
    }
    // Most often the line lies in place in the file's read buffer: the
    // fields are taken from it, and only they are copied.
    const RigaInPosto riga = FileDati.LeggiRigaInPosto();
    if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
    Esito esito = Persona(riga, p);
    if (esito == Esito::kDaDecodificare) {
      TipoRiga decodificata;
      AggiungiDecodificato(decodificata, riga.byte);
      char copia[TipoRiga::kCapacita + RigaInPosto::kMargine];
      std::memcpy(copia, decodificata.begin(), decodificata.size());
      esito = Persona({{copia, decodificata.size()}, Ultimo(decodificata), false}, p);
    }
    if (esito == Esito::kPersona) return;
  }
}
