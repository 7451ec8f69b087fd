// The characters a cell can hold: how a text's bytes read as characters,
// how many columns each one takes on a terminal, which ones join the
// character before them and which ones never reach the terminal as they
// are. Widths and categories come from utf8proc, checked against the C
// library's wcwidth in a UTF-8 locale, so a row looks the same on a
// terminal of either kind: both asked when the program is built
// (make_tables.cpp), the answers read here from const tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text/cp437.h"
#include "text/nfc.h"
#include "text/table_format.h"
#include "text/utf8.h"

namespace unicode {

// What a character is to the screen.
enum class Classe : std::uint8_t {
  kStretto,     // one column
  kLargo,       // two columns (East Asian wide and fullwidth, emoji)
  kSegno,       // a combining mark, a zero-width joiner or non-joiner: it
                // stays in the cell of the character before it
  kIllegibile,  // shown as kSostituto: a control code, a character that
                // would change how the terminal lays out the row, one of
                // no width that is not a mark, one whose width utf8proc and
                // the C library do not agree on, an unassigned one, a
                // regional indicator
  kOmesso,      // never sent and takes no column: a skin-tone modifier, a
                // presentation selector, the keycap's enclosing mark, which
                // only choose how the character before is drawn, each
                // terminal in its own width
};

namespace dettaglio {
// The traits byte of `c` (table_format.h), U+10FFFF or below.
inline std::uint8_t Byte(char32_t c) {
  return tabella::kTratti[std::size_t{tabella::kBlocchi[c >> 8]} << 8 | (c & 0xFFu)];
}
}  // namespace dettaglio

inline Classe ClasseDi(char32_t c) {
  if (c >= tabella::kCaratteri) return Classe::kIllegibile;
  return static_cast<Classe>(dettaglio::Byte(c) & tabella::kClasse);
}

// Whether NFC may change `c` or join it to the character before it: the
// combining marks, those that NFC changes alone, and every character that
// stands after the first in a canonical decomposition. Nothing below
// U+0300 is one.
inline bool Mutevole(char32_t c) { return c < tabella::kCaratteri && (dettaglio::Byte(c) & tabella::kMutevole) != 0; }

// Whether `c` is a pictograph (Extended_Pictographic): a zero-width joiner
// between two of them is never sent (PerGrafema).
inline bool Pittografico(char32_t c) {
  return c < tabella::kCaratteri && (dettaglio::Byte(c) & tabella::kPittografico) != 0;
}

inline constexpr char32_t kSostituto = U'?';

// A name's characters of U+0080 to U+FFFF that can be kept exactly as they
// are read: those that take one column or two, are no mark and that NFC
// leaves alone and joins to nothing (a text of such characters only, and
// ASCII, is its own NFC). ColonneStabili(c) gives the columns of such a
// character, 0 for any other (ASCII, the surrogates, which no valid UTF-8
// holds, and every character of four bytes).
inline int ColonneStabili(char32_t c) {
  if (c >= tabella::kCaratteri) return 0;
  return dettaglio::Byte(c) >> tabella::kSpostaStabili;
}
// The same for a two-byte character by its UTF-8 bytes, read as one
// little-endian word (the lead byte low): a word whose low byte is no lead
// of two bytes gives 0.
inline int ColonneStabiliDueByte(std::uint16_t byte) { return tabella::kColonneDueByte[byte & (tabella::kDueByte - 1)]; }

// The character that the bytes at `p` (`n` of them, at least one) begin
// and how many bytes it takes, as every text from outside the program (the
// data file, the command line) reads: an ASCII byte is itself, a valid
// UTF-8 sequence is the character it encodes, any other byte is the
// code-page-437 character of that code. Codes 0-31 and 127 stay codes here;
// the screen shows their glyphs (Glifo).
constexpr char32_t LeggiCarattere(const unsigned char* p, std::size_t n, std::size_t& lunghezza) {
  lunghezza = 1;
  if (p[0] < 0x80) return p[0];
  const LetturaUtf8 letta = LeggiUtf8({reinterpret_cast<const char*>(p), n});
  if (letta.valida) {
    lunghezza = letta.byte;
    return letta.c;
  }
  return cp437::kGlifi[p[0]];
}

// What the screen shows for a character: codes 0-31 and 127 as their
// code-page-437 glyphs, never as control codes; every other as itself.
constexpr char32_t Glifo(char32_t c) { return c < 0x20 || c == 0x7F ? cp437::kGlifi[c] : c; }

// The class of what the screen shows for `c` (Glifo), and whether NFC may
// change it, in one look-up.
struct Tratti {
  Classe classe;
  bool mutevole;
};
inline Tratti TrattiDi(char32_t c) { return {ClasseDi(Glifo(c)), Mutevole(c)}; }

// Appends the UTF-8 form of `c`.
inline void AccodaUtf8(char32_t c, std::string& out) { out += CodificaUtf8(c).view(); }

// One character as a cell shows it: the character and the marks that
// belong to it, as many as a cell keeps.
struct Grafema {
  static constexpr std::size_t kMassimoSegni = 5;
  char32_t car = U' ';
  std::uint8_t segni = 0;
  bool troppi = false;  // more marks than a cell keeps: shown as kSostituto
  char32_t segno[kMassimoSegni]{};
  bool largo = false;
};

// Calls `f(const Grafema&)` for each character of `testo` as the screen
// shows it (bytes read by LeggiCarattere): a mark joins the character
// before it, a character that never reaches the terminal as it is becomes
// kSostituto, and a mark with no character before it in the text is
// kSostituto too. A kOmesso character is left out, and so is a zero-width
// joiner between two pictographs (with only kOmesso characters between it
// and the second): each pictograph then stands alone in its own cells,
// where terminals would draw the joined sequence in widths of their own.
template <class F>
void Emetti(Grafema& g, F& f) {
  if (g.troppi) g = Grafema{kSostituto};
  f(static_cast<const Grafema&>(g));
}

// Whether the first character at `p` (`n` bytes) that is no kOmesso one is
// a pictograph.
inline bool PittograficoDopo(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    std::size_t k = 1;
    const char32_t c = Glifo(LeggiCarattere(p + i, n - i, k));
    i += k;
    if (ClasseDi(c) != Classe::kOmesso) return Pittografico(c);
  }
  return false;
}

template <class F>
void PerGrafema(std::string_view testo, F&& f) {
  const auto* p = reinterpret_cast<const unsigned char*>(testo.data());
  const std::size_t n = testo.size();
  Grafema g;
  bool aperto = false;
  for (std::size_t i = 0; i < n;) {
    std::size_t k = 1;
    const char32_t c = Glifo(LeggiCarattere(p + i, n - i, k));
    i += k;
    const Classe classe = c >= 0x20 && c < 0x7F ? Classe::kStretto : ClasseDi(c);
    if (classe == Classe::kOmesso) continue;
    if (classe == Classe::kSegno && aperto) {
      if (c == 0x200D && !g.troppi && Pittografico(g.car) && PittograficoDopo(p + i, n - i)) continue;
      if (g.segni < Grafema::kMassimoSegni)
        g.segno[g.segni++] = c;
      else
        g.troppi = true;
      continue;
    }
    if (aperto) Emetti(g, f);
    g = Grafema{};
    aperto = true;
    if (classe == Classe::kStretto || classe == Classe::kLargo) {
      g.car = c;
      g.largo = classe == Classe::kLargo;
    } else {
      g.car = kSostituto;
    }
  }
  if (aperto) Emetti(g, f);
}

// The columns `testo` takes on the screen (PerGrafema's characters).
int Colonne(std::string_view testo);

// `testo` as UTF-8 of what the screen shows for it (PerGrafema's
// characters, each with its marks): text from outside the program written
// where a terminal may read it, with nothing in it that a terminal would
// act on.
std::string ComeMostrato(std::string_view testo);

// The columns a character of class `classe` adds after the characters
// before it in a text (`primo`: they take no column, so no cell is open to
// join): 0 for a mark that joins one and for a character left out, 2 for a
// wide character, 1 for any other, "?" included.
constexpr int ColonneDi(Classe classe, bool primo) {
  switch (classe) {
    case Classe::kSegno: return primo ? 1 : 0;
    case Classe::kOmesso: return 0;
    case Classe::kLargo: return 2;
    default: return 1;
  }
}
inline int ColonneDi(char32_t c, bool primo) {
  if (c >= 0x20 && c < 0x7F) return 1;
  return ColonneDi(ClasseDi(Glifo(c)), primo);
}

// The marks of a cell are kept once each, in a table for the whole
// process, and a cell holds their number in it: 0 for none. Registra
// gives the number of these marks, 0 when the table is full.
std::uint16_t RegistraSegni(std::span<const char32_t> segni);
std::span<const char32_t> Segni(std::uint16_t numero);

}  // namespace unicode
