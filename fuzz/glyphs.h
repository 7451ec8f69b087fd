// The UTF-8 glyphs of the cells, as the console sends them: what a target
// accepts as a character in the output.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

#include "console/cp437.h"
#include "console/utf8.h"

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
  if (b < 0x80) return glifi[b] ? 1 : 0;
  const LetturaUtf8 letta = LeggiUtf8(s);
  return letta.valida && letta.c < glifi.size() && glifi[letta.c] ? letta.byte : 0;
}
