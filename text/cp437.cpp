/*
 * Encodes the 256 glyphs as UTF-8 at compile time, so each lookup only returns a view into static
 * storage.
 */
#include "text/cp437.h"

#include "text/utf8.h"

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
    const ByteUtf8 u = CodificaUtf8(c);
    // Code 133 (à) gets bytes C3 A0 and length 2; the rest of its row stays zero.
    for (std::size_t k = 0; k < u.n; ++k) t.byte[i][k] = u.byte[k];
    t.lunghezza[i] = u.n;
  }
  return t;
}

constexpr TabellaUtf8 kUtf8 = Costruisci();

}  // namespace

std::string_view Utf8(std::uint8_t code) {
  // An 8-bit code cannot index past the 256 rows.
  return {kUtf8.byte[code].data(), kUtf8.lunghezza[code]};
}

}  // namespace cp437
