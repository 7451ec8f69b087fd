// Characters that put the cells to the test, for a target to write: each
// byte of its script picks one, or an emoji sequence. Wide ones (Chinese,
// fullwidth, emoji), combining marks and joiners, characters that must never
// reach a terminal as they are (C1 controls, bidirectional controls, the
// byte order mark, unassigned ones, those whose width the libraries
// disagree on, skin tones, selectors, regional indicators), and ordinary
// letters and code page 437 glyphs between them.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "text/unicode.h"

inline constexpr char32_t kCaratteriDifficili[] = {
    U'a',     U' ',     U'.',     U'Ł',     U'ș',     U'Д',     U'Ω',     U'中',    U'文',    U'Ｆ',
    U'\u3000', U'😀',   U'👩',    U'\u0301', U'\u0308', U'\u0327', U'\u20DD', U'\u200D', U'\u200C', U'\uFE0F',
    U'\u0085', U'\u009B', U'\u202E', U'\u2066', U'\u200F', U'\u061C', U'\uFEFF', U'\u0378', U'\u0903', U'\u200B',
    U'☺',     U'♪',     U'←',     U'⌂',     U'█',     U'│',     U'\u00A0', U'\u1160', U'\u2028',
    U'👨',    U'❤',     U'1',     U'\u20E3', U'\uFE0E', U'\U0001F3FD', U'\U0001F1EE',
};

// Emoji sequences whose width terminals disagree on, whole: joined by
// zero-width joiners, with skin tones and presentation selectors, a keycap,
// a flag.
inline constexpr std::string_view kSequenzeDifficili[] = {
    "👨\u200D👩\u200D👧", "👍🏽", "❤\uFE0F", "1\uFE0F\u20E3", "🇮🇹", "👩🏽\u200D💻", "❤\uFE0F\u200D🔥", "🏳\uFE0F\u200D🌈",
};

// The UTF-8 of what `byte` pick, a character or a sequence each.
inline std::string TestoDifficile(std::string_view byte) {
  std::string testo;
  constexpr std::size_t kCaratteri = std::size(kCaratteriDifficili);
  for (const char b : byte) {
    const std::size_t scelta = static_cast<unsigned char>(b) % (kCaratteri + std::size(kSequenzeDifficili));
    if (scelta < kCaratteri)
      unicode::AccodaUtf8(kCaratteriDifficili[scelta], testo);
    else
      testo += kSequenzeDifficili[scelta - kCaratteri];
  }
  return testo;
}
