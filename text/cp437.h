// Code page 437: the character set of the program's own texts and of every
// byte of a birthday file that is not part of UTF-8. The program's texts are
// written in the source as UTF-8 and turned into code-page-437 bytes when
// the program is compiled, so the source reads "Velocità" while the text
// holds 133; a code becomes its glyph's character where it is written into
// a cell (Screen::Scrivi), so the cell holds "à".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/utf8.h"

namespace cp437 {

// The glyph of every code, including those of 0-31 and 127, which the PC
// shows as symbols rather than acting on them (0 and 255 look blank).
inline constexpr std::array<char32_t, 256> kGlifi = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The UTF-8 form of the glyph of `code`, for the terminal.
std::string_view Utf8(std::uint8_t code);

// The code-page-437 code of a Unicode character, or -1 when it has none.
// Characters below 32 and 127 stand for themselves (a "\r" in the source is
// code 13), so control codes can still be written into texts.
constexpr int Codice(char32_t c) {
  if (c <= 127) return static_cast<int>(c);
  for (int i = 127; i < 256; ++i)
    if (kGlifi[static_cast<std::size_t>(i)] == c) return i;
  for (int i = 1; i < 32; ++i)
    if (kGlifi[static_cast<std::size_t>(i)] == c) return i;
  return -1;
}

namespace dettaglio {
// One bit for each character up to the highest glyph, set for the glyphs.
inline constexpr char32_t kOltreGlifi = 0x2670;
struct BitGlifi {
  std::array<std::uint64_t, (kOltreGlifi + 63) / 64> bit{};
};
consteval BitGlifi CostruisciBitGlifi() {
  BitGlifi b;
  for (const char32_t c : kGlifi) {
    if (c >= kOltreGlifi) throw "a glyph beyond the bits";
    b.bit[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  return b;
}
inline constexpr BitGlifi kBitGlifi = CostruisciBitGlifi();
}  // namespace dettaglio

// Whether `c` is the glyph of some code (Codice(c) >= 0 for c of 128 or
// more), in one look-up.
constexpr bool EGlifo(char32_t c) {
  return c < dettaglio::kOltreGlifi && ((dettaglio::kBitGlifi.bit[c / 64] >> (c % 64)) & 1u) != 0;
}

// A UTF-8 literal turned into its code-page-437 bytes.
template <std::size_t N>
struct Testo437 {
  std::array<char, N> byte{};
  std::size_t lunghezza = 0;
  constexpr std::string_view view() const { return {byte.data(), lunghezza}; }
  constexpr operator std::string_view() const { return view(); }
};

template <std::size_t N>
consteval Testo437<N> Da(const char (&utf8)[N]) {
  Testo437<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last byte is the literal's terminator
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    if (b >= 0x80) {
      const LetturaUtf8 letta = LeggiUtf8(std::string_view(utf8 + i, N - 1 - i));
      if (!letta.valida) throw "a text that is no UTF-8";
      c = letta.c;
      i += letta.byte;
    } else {
      ++i;
    }
    const int code = Codice(c);
    if (code < 0) throw "character outside code page 437";
    out.byte[out.lunghezza++] = static_cast<char>(code);
  }
  return out;
}

// A string literal as a template argument, so that each converted text has
// static storage of its own.
template <std::size_t N>
struct Letterale {
  char s[N]{};
  consteval Letterale(const char (&x)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = x[i];
  }
};

template <Letterale L>
inline constexpr auto kConvertito = Da(L.s);

}  // namespace cp437

// "Velocità"_437 is the code-page-437 text (its cell bytes), as a
// std::string_view with static storage.
template <cp437::Letterale L>
constexpr std::string_view operator""_437() {
  return cp437::kConvertito<L>.view();
}
