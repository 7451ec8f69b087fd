/*
 * Works out from a file's bytes which lines and persons a reader should yield, in plain steps that
 * tests can compare with. RigheDiRiferimento makes code-page-437 lines, PersoneDiRiferimento drops
 * the notes and cuts the others into fields, and PersoneDelMeseDiRiferimento replays the result
 * for one month. PersoneDelMese is the other side of the comparison: it collects what
 * PrelevaPersona delivers until FineDati.
 */
#include "testing/reference_reader.h"

#include <cstdint>

#include "console/cp437.h"
#include "data/data_file.h"
#include "data/integer.h"
#include "data/reader.h"
#include "data/utf8_decoder.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The character of the UTF-8 sequence at `i`, textbook style: the length
// from the lead byte's high bits, six bits from each continuation byte,
// then the value checked for the shortest form, surrogates and the top.
// 0 when no valid sequence of 2 to 4 bytes is there.
int Sequenza(std::string_view s, std::size_t i, char32_t& valore) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    valore = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    valore = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    valore = b & 0x07;
  } else {
    return 0;
  }
  for (int k = 1; k < n; ++k) {
    if (i + static_cast<std::size_t>(k) >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    valore = valore << 6 | (c & 0x3F);
  }
  const char32_t minimo = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  // The bytes C0 80 decode to 0, below the minimum 0x80 for two bytes, and are refused.
  if (valore < minimo || (valore >= 0xD800 && valore <= 0xDFFF) || valore > 0x10FFFF) return 0;
  return n;
}

// What one Unicode character reads as: its code among code page 437's
// codes 128-255, found by looking through them all, else the C library's
// transliteration.
std::string Carattere(char32_t c) {
  for (int code = 128; code < 256; ++code)
    if (cp437::kGlifi[static_cast<std::size_t>(code)] == c) return std::string(1, static_cast<char>(code));
  return std::string(Cp437Di(c).view());
}

// PrelevaDaI as stated: 1-based positions, both loops below position L.
std::string Campo(const std::string& s, int& i) {
  const int l = static_cast<int>(s.size());
  const auto at = [&](int k) { return s[static_cast<std::size_t>(k - 1)]; };
  std::string campo;
  while (i < l && Blank(at(i))) ++i;
  // The character at position L is never taken into a field: "Ada.Bo.01/02/1990." gives the full
  // date, but without the final period the year reads 199.
  if (i >= l) return campo;
  campo += at(i);
  ++i;
  while (i < l) {
    if (at(i) == '.') {
      ++i;
      return campo;
    }
    // Characters past the fortieth are dropped but still consumed, so the next field starts after
    // the period.
    if (campo.size() < 40) campo += at(i);
    ++i;
  }
  return campo;
}

bool Nota(const std::string& s) {
  const int l = static_cast<int>(s.size());
  int i = 1;
  while (i < l && Blank(s[static_cast<std::size_t>(i - 1)])) ++i;
  // Unlike in Campo, position L counts here: a line of just ";" is a note. An empty line is not.
  return i <= l && s[static_cast<std::size_t>(i - 1)] == ';';
}

std::int32_t Parte(const std::string& d, std::size_t da, std::size_t a) {
  // A date too short to reach this part gives 0; this also keeps the length below from going
  // negative.
  if (da > d.size()) return 0;
  if (a > d.size()) a = d.size();
  return ConvertiIntero(std::string_view(d).substr(da - 1, a - da + 1)).valore;
}

}  // namespace

std::vector<std::string> RigheDiRiferimento(std::string_view file) {
  std::vector<std::string> righe;
  std::size_t i = file.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // Ctrl-Z ends the data even inside a line; what was read of that line is still kept.
  const auto fine_dati = [&] { return i >= file.size() || file[i] == kCtrlZ; };
  while (!fine_dati()) {
    std::string riga;
    while (!fine_dati()) {
      const char c = file[i];
      if (c == kCR) {
        ++i;
        // CR LF is one line end, as are CR or LF alone.
        if (i < file.size() && file[i] == kLF) ++i;
        break;
      }
      if (c == kLF) {
        ++i;
        break;
      }
      std::string letto(1, c);
      char32_t valore = 0;
      if (const int n = Sequenza(file, i, valore); n > 0) {
        letto = Carattere(valore);
        i += static_cast<std::size_t>(n);
      } else {
        // A byte that begins no valid sequence stands as its own code, and reading resumes at the
        // very next byte.
        ++i;
      }
      for (const char k : letto)
        if (riga.size() < 255) riga += k;
    }
    righe.push_back(riga);
  }
  return righe;
}

std::vector<TipoPersona> PersoneDiRiferimento(std::string_view file) {
  std::vector<TipoPersona> persone;
  for (const std::string& riga : RigheDiRiferimento(file)) {
    if (Nota(riga)) continue;
    int i = 1;
    TipoPersona p;
    p.Nome.Assegna(Campo(riga, i));
    p.Cognome.Assegna(Campo(riga, i));
    const std::string data = Campo(riga, i);
    // For "01/02/1990" the parts are "01", "02" and "1990"; the separators at 3 and 6 are not
    // checked.
    p.DataNas.Giorno = static_cast<TipoGiorno>(Parte(data, 1, 2));
    p.DataNas.Mese = static_cast<TipoMese>(Parte(data, 4, 5));
    p.DataNas.Anno = static_cast<std::uint16_t>(Parte(data, 7, data.size()));
    persone.push_back(p);
  }
  return persone;
}

std::vector<TipoPersona> PersoneDelMeseDiRiferimento(std::string_view file, TipoMese mese) {
  std::vector<TipoPersona> persone;
  TipoPersona p;
  for (const TipoPersona& letta : PersoneDiRiferimento(file)) {
    if (mese == 0 || letta.DataNas.Mese == mese) p = letta;
    else p.DataNas = letta.DataNas;
    persone.push_back(p);
  }
  return persone;
}

std::vector<TipoPersona> PersoneDelMese(TipoMese mese) {
  std::vector<TipoPersona> persone;
  // One person serves all calls, so whatever a call leaves untouched carries over into the next
  // entry.
  TipoPersona p;
  while (!FineDati()) {
    bool trovata = false;
    PrelevaPersona(p, trovata, mese);
    if (trovata) persone.push_back(p);
  }
  return persone;
}
