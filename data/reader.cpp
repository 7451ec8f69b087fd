#include "data/reader.h"

#include "console/crt.h"
#include "data/integer.h"
#include "data/data_file.h"
#include "data/utf8_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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
  char byte[TipoFrase::kCapacita + 8];
  std::size_t n = 0;
  std::string_view view() const { return {byte, n}; }
};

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
    if (c < 0x100 && kLatino437[c - 0x80] != 0) {
      *d++ = static_cast<char>(kLatino437[c - 0x80]);
    } else {
      const Carattere437 letto = Cp437Di(c);
      if (letto.n != 1 || Blank(letto.byte[0]) || letto.byte[0] == SeparatoreCampi || letto.byte[0] == CarIdentNota)
        return false;
      *d++ = letto.byte[0];
    }
    p += k;
  }
  campo.n = std::min(static_cast<std::size_t>(d - campo.byte), TipoFrase::kCapacita);
  return true;
}

// One line: a note, or the person it holds, taken in one pass over it.
Esito Persona(const RigaInPosto& riga, TipoPersona& p) {
  const std::string_view s = riga.byte;
  // The first non-blank character, the last one of the line included; the
  // first field starts there.
  std::size_t i = SaltaBlank(s, 0, riga.ultimo);
  if (i < s.size() && s[i] == CarIdentNota) return Esito::kNota;

  const std::string_view nome = Campo(s, i, riga.ultimo);
  const std::string_view cognome = Campo(s, i, riga.ultimo);
  const std::string_view data = Campo(s, i, riga.ultimo);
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
    if (SoloAscii(campi[k])) continue;
    if (!CampoSemplice(campi[k], decodificati[k])) return Esito::kDaDecodificare;
    campi[k] = decodificati[k].view();
  }
  Decodificato ultimo;
  if (i >= riga.ultimo && !s.empty() && !CampoSemplice(s.substr(riga.ultimo), ultimo)) return Esito::kDaDecodificare;
  p.Nome.Assegna(campi[0]);
  p.Cognome.Assegna(campi[1]);
  SpezzaData(campi[2].substr(0, TipoFrase::kCapacita), p.DataNas.Giorno, p.DataNas.Mese, p.DataNas.Anno);
  return Esito::kPersona;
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
      esito = Persona({decodificata, Ultimo(decodificata), false}, p);
    }
    if (esito == Esito::kPersona) return;
  }
}
