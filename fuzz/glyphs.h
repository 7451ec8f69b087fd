// The UTF-8 glyphs of the cells, as the console sends them: what a target
// accepts as a character in the output.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

#include "console/cp437.h"

// The length of the glyph of a cell at the start of `s` (its shortest UTF-8
// form), or 0 when no cell's glyph starts there.
inline std::size_t LunghezzaGlifo(std::string_view s) {
  static const std::bitset<0x10000> glifi = [] {
    std::bitset<0x10000> g;
    for (const char32_t c : cp437::kGlifi) g.set(c);
    return g;
  }();
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t n;
  char32_t c;
  if (b < 0x80) {
    n = 1;
    c = b;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else {
    return 0;  // every glyph lies below U+10000
  }
  if (s.size() < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto seguito = static_cast<unsigned char>(s[k]);
    if ((seguito & 0xC0) != 0x80) return 0;
    c = (c << 6) | (seguito & 0x3F);
  }
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800)) return 0;  // not the shortest form
  return glifi[c] ? n : 0;
}
