/*
 * Encodes the 256 code page 437 glyphs as UTF-8 at compile time, so a lookup only indexes a table.
 */
#include "console/cp437.h"

namespace cp437 {
namespace {

struct TabellaUtf8 {
  std::array<std::array<char, 4>, 256> byte{};
  std::array<std::uint8_t, 256> lunghezza{};
};

constexpr TabellaUtf8 Costruisci() {
  TabellaUtf8 t;
  for (std::size_t i = 0; i < 256; ++i) {
    const char32_t c = kGlifi[i];
    auto& b = t.byte[i];
    if (c < 0x80) {
      b[0] = static_cast<char>(c);
      t.lunghezza[i] = 1;
    } else if (c < 0x800) {
      // Code 133 is U+00E0, which gives C3 A0.
      b[0] = static_cast<char>(0xC0 | (c >> 6));
      b[1] = static_cast<char>(0x80 | (c & 0x3F));
      t.lunghezza[i] = 2;
    } else {
      // The longest form built here: a glyph must lie below U+10000.
      b[0] = static_cast<char>(0xE0 | (c >> 12));
      b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[2] = static_cast<char>(0x80 | (c & 0x3F));
      t.lunghezza[i] = 3;
    }
  }
  return t;
}

constexpr TabellaUtf8 kUtf8 = Costruisci();

}  // namespace

std::string_view Utf8(std::uint8_t code) {
  // The view points into static storage, so it stays valid.
  return {kUtf8.byte[code].data(), kUtf8.lunghezza[code]};
}

}  // namespace cp437
