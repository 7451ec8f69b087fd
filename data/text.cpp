#include "data/text.h"

namespace {

// The usual name, in ASCII and the letters of Latin scripts: whether every
// byte of 128 or more is one of a two-byte UTF-8 sequence of U+0080 to
// U+02FF. Each of those characters takes one column and none is changed by
// NFC (unicode::NfcCerto), so the text is kept as it is, as far as its
// first 40 characters: their bytes in `taglio`.
bool Latino(std::string_view byte, std::size_t& taglio) {
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  const std::size_t n = byte.size();
  std::size_t caratteri = 0;
  taglio = n;
  for (std::size_t i = 0; i < n; ++caratteri) {
    if (caratteri == TipoFrase::kCapacita && taglio == n) taglio = i;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    if (p[i] < 0xC2 || p[i] > 0xCB || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
    i += 2;
  }
  return true;
}

}  // namespace

void AssegnaLetto(TipoFrase& frase, std::string_view byte) {
  if (std::size_t taglio = 0; Latino(byte, taglio)) {
    frase.AssegnaMisurato(byte.substr(0, taglio));
    return;
  }
  // A line has at most 255 characters of at most 4 bytes each.
  char utf8[4 * 255 + 4];
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  for (std::size_t i = 0; i < byte.size() && n + 4 <= sizeof utf8;) {
    if (p[i] < 0x80) {
      utf8[n++] = static_cast<char>(p[i++]);
      continue;
    }
    std::size_t k = 1;
    const char32_t c = unicode::LeggiCarattere(p + i, byte.size() - i, k);
    n += unicode::CodificaUtf8(c, utf8 + n);
    i += k;
  }
  const std::string_view letto(utf8, n);
  if (unicode::NfcCerto(letto)) {
    frase.Assegna(letto);
    return;
  }
  char normale[4 * 255 + 4];
  frase.Assegna({normale, unicode::Nfc(letto, normale, sizeof normale)});
}
