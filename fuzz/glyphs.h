// The UTF-8 glyphs of the cells, as the console sends them: what a target
// accepts as a character in the output.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/unicode.h"

// The length of the glyph of a cell at the start of `s`, or 0 when no
// cell's glyph starts there: a character that a cell shows as it is (one or
// two columns wide, never a control or layout character) in its shortest
// UTF-8 form, then the marks that belong to it. Its columns in `colonne`.
inline std::size_t LunghezzaGlifo(std::string_view s, int& colonne) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto leggi = [&](std::size_t i, char32_t& c) -> std::size_t {
    if (i >= s.size()) return 0;
    if (p[i] < 0x80) {
      c = p[i];
      return 1;
    }
    const LetturaUtf8 letta = LeggiUtf8(s.substr(i));
    c = letta.c;
    return letta.valida ? letta.byte : 0;
  };
  char32_t c = 0;
  std::size_t n = leggi(0, c);
  if (n == 0) return 0;
  const unicode::Classe classe = unicode::ClasseDi(c);
  if (classe != unicode::Classe::kStretto && classe != unicode::Classe::kLargo) return 0;
  colonne = classe == unicode::Classe::kLargo ? 2 : 1;
  for (;;) {
    char32_t segno = 0;
    const std::size_t k = leggi(n, segno);
    if (k == 0 || unicode::ClasseDi(segno) != unicode::Classe::kSegno) return n;
    n += k;
  }
}

inline std::size_t LunghezzaGlifo(std::string_view s) {
  int colonne = 0;
  return LunghezzaGlifo(s, colonne);
}
