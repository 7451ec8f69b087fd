// UTF-8, its rules stated once for the whole program: which bytes make a
// valid sequence, and how a character is written. The keys typed at the
// terminal, the glyphs sent to it, the program's own texts and the lines of
// the data file all go through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the sequence a lead byte announces: 2 for C2-DF, 3 for
// E0-EF, 4 for F0-F4; 0 for any other byte (ASCII, a continuation byte, C0
// and C1, which could only begin overlong forms, and F5-FF, beyond
// U+10FFFF).
constexpr std::size_t LunghezzaUtf8(unsigned char b) {
  return b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
}

// Whether `b` is a continuation byte (80-BF).
constexpr bool SeguitoUtf8(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// Whether `seguito` may follow the lead byte `b` as a sequence's second
// byte: shortest forms only, no surrogates, nothing above U+10FFFF are
// excluded here, by the second byte's range; every further byte is any
// continuation byte.
constexpr bool SecondoUtf8(unsigned char b, unsigned char seguito) {
  unsigned minimo = 0x80, massimo = 0xBF;
  if (b == 0xE0) minimo = 0xA0;
  else if (b == 0xED) massimo = 0x9F;
  else if (b == 0xF0) minimo = 0x90;
  else if (b == 0xF4) massimo = 0x8F;
  return seguito >= minimo && seguito <= massimo;
}

// The bytes at the start of a text read as one sequence of 2 to 4 bytes.
struct LetturaUtf8 {
  // A valid sequence's length; else how many bytes were right before the
  // first wrong one or before the end of the text (0: no lead byte).
  std::size_t byte = 0;
  bool valida = false;
  // Right as far as the text goes, which ends before the sequence does.
  bool troncata = false;
  char32_t c = 0;  // the character of a valid sequence
};

// A valid sequence: LunghezzaUtf8's lead, SecondoUtf8's second byte, then
// continuation bytes. An ASCII byte begins no sequence.
constexpr LetturaUtf8 LeggiUtf8(std::string_view s) {
  LetturaUtf8 r;
  if (s.empty()) return r;
  const auto b = static_cast<unsigned char>(s[0]);
  const std::size_t n = LunghezzaUtf8(b);
  if (n == 0) return r;
  char32_t c = b & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    r.byte = k;
    if (k == s.size()) {
      r.troncata = true;
      return r;
    }
    const auto seguito = static_cast<unsigned char>(s[k]);
    if (k == 1 ? !SecondoUtf8(b, seguito) : !SeguitoUtf8(seguito)) return r;
    c = c << 6 | (seguito & 0x3Fu);
  }
  r.byte = n;
  r.valida = true;
  r.c = c;
  return r;
}

// The UTF-8 form of a character up to U+10FFFF.
struct ByteUtf8 {
  char byte[4] = {};
  std::uint8_t n = 0;
  constexpr std::string_view view() const { return {byte, n}; }
};

constexpr ByteUtf8 CodificaUtf8(char32_t c) {
  ByteUtf8 u;
  if (c < 0x80) {
    u.byte[0] = static_cast<char>(c);
    u.n = 1;
    return u;
  }
  u.n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  constexpr unsigned kTesta[] = {0, 0, 0xC0, 0xE0, 0xF0};
  u.byte[0] = static_cast<char>(kTesta[u.n] | (c >> (6 * (u.n - 1))));
  for (std::size_t k = 1; k < u.n; ++k) u.byte[k] = static_cast<char>(0x80 | ((c >> (6 * (u.n - 1 - k))) & 0x3F));
  return u;
}
