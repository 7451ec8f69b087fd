// Text as Linux editors write it (UTF-8) read in code-page-437 characters,
// without changing a single code-page-437 text: a byte that does not begin
// a valid UTF-8 sequence stays itself. Used for the lines of the data file
// and for the file name typed on the command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/utf8.h"
#include "data/text.h"

// The code-page-437 characters one Unicode character reads as: its own code
// where code page 437 has it among its codes 128-255, else the C library's
// transliteration into code page 437 (Ł as L, € as EUR), else "?". Codes
// 1-31 and 127 are control codes in a file, so a character shown with one
// of their glyphs (○ is the glyph of the tab) is transliterated too.
struct Carattere437 {
  static constexpr std::size_t kMassimo = 7;
  char byte[kMassimo];
  std::uint8_t n;
  std::string_view view() const { return {byte, n}; }
};
Carattere437 Cp437Di(char32_t c);

// Code page 437's codes 128-255 of the characters U+0000 to U+07FF, those
// of the two-byte sequences, by character (0: none). Nearly every accented
// letter of a European name lies there, and Greek: what Cp437Di gives
// them, read without a call.
inline constexpr std::array<std::uint8_t, 0x800> kCodiciDueByte = [] {
  std::array<std::uint8_t, 0x800> t{};
  for (int code = 128; code < 256; ++code) {
    const char32_t c = cp437::kGlifi[static_cast<std::size_t>(code)];
    if (c < 0x800) t[c] = static_cast<std::uint8_t>(code);
  }
  return t;
}();

// The code of the two bytes at `p` when they are a valid UTF-8 sequence
// whose character code page 437 has among its codes 128-255; 0 otherwise
// (no valid pair, or a character that Cp437Di transliterates).
inline unsigned CodiceDueByte(const char* p) {
  const LetturaUtf8 letta = LeggiUtf8({p, 2});
  return letta.valida && letta.byte == 2 ? kCodiciDueByte[letta.c] : 0;
}

// Appends the decoded `byte` to `testo`, as far as it has room. Runs of
// ASCII are copied whole.
template <std::size_t N>
void AggiungiDecodificato(Testo<N>& testo, std::string_view byte) {
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  const std::size_t n = byte.size();
  std::size_t i = 0;
  while (i < n && testo.size() < N) {
    std::size_t j = i;
    while (j < n && p[j] < 0x80) ++j;
    testo += byte.substr(i, j - i);
    if (j == n) return;
    if (const LetturaUtf8 letta = LeggiUtf8(byte.substr(j)); letta.valida) {
      testo += Cp437Di(letta.c).view();
      i = j + letta.byte;
    } else {
      testo += byte[j];
      i = j + 1;
    }
  }
}
