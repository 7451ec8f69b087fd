// Characters that put the cells to the test, for a target to write: each
// byte of its script picks one. Wide ones (Chinese, fullwidth, emoji),
// combining marks and joiners, characters that must never reach a terminal
// as they are (C1 controls, bidirectional controls, the byte order mark,
// unassigned ones, those whose width the libraries disagree on), and
// ordinary letters and code page 437 glyphs between them.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "text/unicode.h"

inline constexpr char32_t kCaratteriDifficili[] = {
    U'a',     U' ',     U'.',     U'Ł',     U'ș',     U'Д',     U'Ω',     U'中',    U'文',    U'Ｆ',
    U'\u3000', U'😀',   U'👩',    U'\u0301', U'\u0308', U'\u0327', U'\u20DD', U'\u200D', U'\u200C', U'\uFE0F',
    U'\u0085', U'\u009B', U'\u202E', U'\u2066', U'\u200F', U'\u061C', U'\uFEFF', U'\u0378', U'\u0903', U'\u200B',
    U'☺',     U'♪',     U'←',     U'⌂',     U'█',     U'│',     U'\u00A0', U'\u1160', U'\u2028',
};

// The UTF-8 of the characters that `byte` pick, one each.
inline std::string TestoDifficile(std::string_view byte) {
  std::string testo;
  for (const char b : byte)
    unicode::AccodaUtf8(kCaratteriDifficili[static_cast<unsigned char>(b) % std::size(kCaratteriDifficili)], testo);
  return testo;
}
