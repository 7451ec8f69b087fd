#include "data/text.h"

#include <array>

namespace {

// The characters of two-byte UTF-8 sequences (U+0080 to U+07FF: Latin,
// Greek, Cyrillic, Armenian, Hebrew, Arabic letters) that take one column
// as they are and that NFC leaves alone and joins to nothing: asked of
// unicode.h once, when a name first has such a sequence.
const std::array<bool, 0x800>& DueByteSemplici() {
  static const std::array<bool, 0x800> semplici = [] {
    std::array<bool, 0x800> t{};
    for (char32_t c = 0x80; c < 0x800; ++c) {
      const unicode::Tratti tratti = unicode::TrattiDi(c);
      t[c] = tratti.classe == unicode::Classe::kStretto && !tratti.mutevole;
    }
    return t;
  }();
  return semplici;
}

// The usual name: whether every byte of 128 or more is one of a two-byte
// UTF-8 sequence of such a character. Each of them takes one column and
// none is changed by NFC, so the text is kept as it is, as far as its first
// 40 characters: their bytes in `taglio`.
bool DueByte(std::string_view byte, std::size_t& taglio) {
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
    if (p[i] < 0xC2 || p[i] > 0xDF || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
    // Below U+0300 every character is such a one.
    if (p[i] >= 0xCC && !DueByteSemplici()[(p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu)]) return false;
    i += 2;
  }
  return true;
}

}  // namespace

void AssegnaLetto(TipoFrase& frase, std::string_view byte) {
  if (std::size_t taglio = 0; DueByte(byte, taglio)) {
    frase.AssegnaMisurato(byte.substr(0, taglio));
    return;
  }
  // One pass: the text in UTF-8 (a code-page-437 byte as the UTF-8 of its
  // character), where its first 40 columns end (as TipoFrase counts them),
  // and whether NFC may change it. A line has at most 255 characters of at
  // most 4 bytes each.
  char utf8[4 * 255 + 4];
  std::size_t n = 0, colonne = 0, taglio = std::string_view::npos;
  bool certo = true;
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  for (std::size_t i = 0, k = 0; i < byte.size() && n + 4 <= sizeof utf8; i += k) {
    const char32_t c = unicode::LeggiCarattere(p + i, byte.size() - i, k);
    const std::size_t prima = n;
    if (k > 1) {
      std::copy_n(byte.data() + i, k, utf8 + n);
      n += k;
    } else {
      const ByteUtf8 u = CodificaUtf8(c);
      std::copy_n(u.byte, u.n, utf8 + n);
      n += u.n;
    }
    int w = 1;
    if (c >= 0x80) {
      const unicode::Tratti t = unicode::TrattiDi(c);
      certo = certo && !t.mutevole;
      w = unicode::ColonneDi(t.classe, prima == 0);
    } else if (c < 0x20 || c == 0x7F) {
      w = unicode::ColonneDi(c, prima == 0);
    }
    if (taglio == std::string_view::npos) {
      if (colonne + static_cast<std::size_t>(w) > TipoFrase::kCapacita || n > TipoFrase::kByte)
        taglio = prima;
      else
        colonne += static_cast<std::size_t>(w);
    }
  }
  const std::string_view letto(utf8, n);
  if (certo) {
    frase.AssegnaMisurato(letto.substr(0, taglio));
    return;
  }
  char normale[4 * 255 + 4];
  frase.Assegna({normale, unicode::Nfc(letto, normale, sizeof normale)});
}
