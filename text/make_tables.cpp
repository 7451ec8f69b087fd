// Writes the character tables of table_format.h as C++ source, from
// utf8proc and the C library's wcwidth in the C.UTF-8 locale: run by the
// build, so the program carries the tables of the utf8proc it is built
// with and computes none of them while it runs.
//
// make_tables OUTPUT.cpp
#include <locale.h>
#include <utf8proc.h>
#include <wchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "text/nfc.h"
#include "text/table_format.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace {

using unicode::Classe;
namespace tabella = unicode::tabella;

bool ControlloDiDirezione(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// What `c` is to the screen. `c_utf8` tells whether the C library's
// C.UTF-8 locale is there: without it utf8proc's width stands alone.
Classe ClasseDi(char32_t c, bool c_utf8) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Classe::kIllegibile;
  if (c >= 0xD800 && c < 0xE000) return Classe::kIllegibile;
  // Inside a line a byte order mark is only a zero-width no-break space,
  // which some terminals show and others do not.
  if (ControlloDiDirezione(c) || c == 0xFEFF) return Classe::kIllegibile;
  if (c == 0x200C || c == 0x200D) return Classe::kSegno;
  // What only chooses how the character before is drawn, and which
  // terminals draw in as many widths as they please: the skin tones, the
  // text and emoji presentation selectors, the keycap's enclosing mark.
  if ((c >= 0x1F3FB && c <= 0x1F3FF) || c == 0xFE0E || c == 0xFE0F || c == 0x20E3) return Classe::kOmesso;
  const auto punto = static_cast<utf8proc_int32_t>(c);
  // Two in a row make a flag on some terminals, two letters on others, one
  // cell or two each.
  if (utf8proc_get_property(punto)->boundclass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR) return Classe::kIllegibile;
  // The glyphs of code page 437 take one cell each, as on every screen the
  // program ever drew.
  if (cp437::Codice(c) >= 0) return Classe::kStretto;
  const int u = utf8proc_charwidth(punto);
  const int w = c_utf8 ? wcwidth(static_cast<wchar_t>(c)) : u;
  if (u != w) return Classe::kIllegibile;
  const utf8proc_category_t categoria = utf8proc_category(punto);
  if (categoria == UTF8PROC_CATEGORY_CN || categoria == UTF8PROC_CATEGORY_CS) return Classe::kIllegibile;
  const bool segno = categoria == UTF8PROC_CATEGORY_MN || categoria == UTF8PROC_CATEGORY_ME ||
                     categoria == UTF8PROC_CATEGORY_MC;
  if (u == 0) return segno ? Classe::kSegno : Classe::kIllegibile;
  return u == 2 ? Classe::kLargo : Classe::kStretto;
}

// The characters that NFC may change or join to what precedes them: the
// combining marks, those that NFC changes alone, and every character that
// stands after the first in a canonical decomposition (a superset of those
// that compose with a character before them). Nothing below U+0300 is one.
std::vector<bool> Mutevoli() {
  std::vector<bool> bit(tabella::kCaratteri);
  for (char32_t c = 0; c < tabella::kCaratteri; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const auto punto = static_cast<utf8proc_int32_t>(c);
    if (utf8proc_get_property(punto)->combining_class != 0) bit[c] = true;
    utf8proc_int32_t parti[8];
    int classe = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(punto, parti, 8, UTF8PROC_DECOMPOSE, &classe);
    if (n < 1 || (n == 1 && parti[0] == punto)) continue;
    for (utf8proc_ssize_t k = 1; k < n && k < 8; ++k) bit[static_cast<char32_t>(parti[k])] = true;
    // Whether NFC gives the character back (not a singleton, not excluded).
    const ByteUtf8 utf8 = CodificaUtf8(c);
    char normale[16];
    if (std::string_view(normale, unicode::Nfc(utf8.view(), normale, sizeof normale)) != utf8.view()) bit[c] = true;
  }
  for (char32_t c = 0; c < 0x300; ++c) bit[c] = false;
  return bit;
}

// Whether `c` is one of the pictographs that a zero-width joiner may join
// into one glyph (Extended_Pictographic).
bool Pittografico(char32_t c) {
  if (c >= 0xD800 && c < 0xE000) return false;
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass ==
         UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

// The columns a character of two or three bytes keeps in a name kept as
// written: one that takes one column or two, is no mark and that NFC
// leaves alone and joins to nothing (a text of such characters only, and
// ASCII, is its own NFC); 0 for any other, and for ASCII and the
// characters of four bytes.
unsigned ColonneStabili(char32_t c, Classe classe, bool mutevole) {
  if (c < 0x80 || c >= 0x10000 || (c >= 0xD800 && c < 0xE000)) return 0;
  if (mutevole || classe == Classe::kSegno || classe == Classe::kOmesso) return 0;
  return static_cast<unsigned>(unicode::ColonneDi(classe, false));
}

void Scrivi(std::FILE* f, const char* tipo, const char* nome, const std::vector<unsigned>& valori) {
  std::fprintf(f, "const %s %s[%zu] = {", tipo, nome, valori.size());
  for (std::size_t i = 0; i < valori.size(); ++i) std::fprintf(f, "%s%u,", i % 32 == 0 ? "\n" : "", valori[i]);
  std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const bool c_utf8 = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  const std::vector<bool> mutevoli = Mutevoli();
  std::vector<unsigned> tratti(tabella::kCaratteri), due_byte(tabella::kDueByte);
  for (char32_t c = 0; c < tabella::kCaratteri; ++c) {
    const Classe classe = ClasseDi(c, c_utf8);
    const unsigned stabili = ColonneStabili(c, classe, mutevoli[c]);
    tratti[c] = static_cast<unsigned>(classe) | (mutevoli[c] ? tabella::kMutevole : 0u) |
                (Pittografico(c) ? tabella::kPittografico : 0u) | stabili << tabella::kSpostaStabili;
    if (c >= 0x80 && c < 0x800) due_byte[tabella::IndiceDueByte(c)] = stabili;
  }
  std::vector<unsigned> blocchi, valori;
  std::map<std::vector<unsigned>, unsigned> visti;
  for (std::uint32_t b = 0; b < tabella::kNumeroBlocchi; ++b) {
    std::vector<unsigned> blocco(tratti.begin() + b * 256, tratti.begin() + b * 256 + 256);
    const auto [posto, nuovo] = visti.try_emplace(blocco, static_cast<unsigned>(visti.size()));
    if (nuovo) valori.insert(valori.end(), blocco.begin(), blocco.end());
    blocchi.push_back(posto->second);
  }
  if (visti.size() > 0xFFFF) {
    std::fprintf(stderr, "%s: %zu blocks do not fit a 16-bit index\n", argv[0], visti.size());
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Written by make_tables from utf8proc %s%s; not to be edited.\n", utf8proc_version(),
               c_utf8 ? " and the C library's widths in C.UTF-8" : " (no C.UTF-8 locale)");
  std::fprintf(f, "#include \"text/table_format.h\"\n\nnamespace unicode::tabella {\n\n");
  Scrivi(f, "std::uint16_t", "kBlocchi", blocchi);
  Scrivi(f, "std::uint8_t", "kTratti", valori);
  Scrivi(f, "std::uint8_t", "kColonneDueByte", due_byte);
  std::fprintf(f, "}  // namespace unicode::tabella\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
