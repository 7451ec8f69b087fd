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
#include "data/text.h"

// The length of the valid UTF-8 sequence of 2 to 4 bytes that begins at
// `p`, with `n` bytes there, and its character in `c`; 0 when none begins
// there (shortest form only, no surrogates, nothing above U+10FFFF; a
// sequence cut short by `n` is none). An ASCII byte begins none either.
inline int SequenzaUtf8(const unsigned char* p, std::size_t n, char32_t& c) {
  const unsigned b = p[0];
  if (b < 0xC2 || b > 0xF4) return 0;
  if (b < 0xE0) {
    if (n < 2 || (p[1] & 0xC0) != 0x80) return 0;
    c = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return 2;
  }
  // The second byte's range is where overlong forms, surrogates and values
  // beyond U+10FFFF are excluded.
  unsigned minimo = 0x80, massimo = 0xBF;
  if (b == 0xE0) minimo = 0xA0;
  else if (b == 0xED) massimo = 0x9F;
  else if (b == 0xF0) minimo = 0x90;
  else if (b == 0xF4) massimo = 0x8F;
  const int lunghezza = b < 0xF0 ? 3 : 4;
  if (n < static_cast<std::size_t>(lunghezza) || p[1] < minimo || p[1] > massimo) return 0;
  for (int k = 2; k < lunghezza; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  c = lunghezza == 3 ? (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu)
                     : (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  return lunghezza;
}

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

// The code of the two bytes `b0` `b1` when they are a valid UTF-8 sequence
// whose character code page 437 has among its codes 128-255; 0 otherwise
// (no valid pair, or a character that Cp437Di transliterates). A lead byte
// of C0 or C1 would be an overlong form and gives 0.
inline unsigned CodiceDueByte(unsigned char b0, unsigned char b1) {
  if (b0 < 0xC2 || b0 > 0xDF || (b1 & 0xC0) != 0x80) return 0;
  return kCodiciDueByte[(b0 & 0x1Fu) << 6 | (b1 & 0x3Fu)];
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
    char32_t c = 0;
    if (const int k = SequenzaUtf8(p + j, n - j, c); k > 0) {
      testo += Cp437Di(c).view();
      i = j + static_cast<std::size_t>(k);
    } else {
      testo += byte[j];
      i = j + 1;
    }
  }
}
