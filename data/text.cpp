#include "data/text.h"

#include <array>

namespace {

// The usual name: whether every byte of 128 or more is one of a two- or
// three-byte UTF-8 sequence of a character that unicode::ColonneStabili
// keeps as it is (letters of Latin, Greek, Cyrillic, Hebrew, Arabic
// scripts, Chinese and Japanese characters). Such a text is its own NFC, so
// it is kept as it is, as far as its first 40 columns: their bytes in
// `taglio`.
bool Stabile(std::string_view byte, std::size_t& taglio) {
  const auto* p = reinterpret_cast<const unsigned char*>(byte.data());
  const std::size_t n = byte.size();
  std::size_t colonne = 0;
  taglio = n;
  for (std::size_t i = 0; i < n;) {
    std::size_t k = 1;
    int w = 1;
    const unsigned b = p[i];
    if (b >= 0x80) {
      if (b >= 0xC2 && b <= 0xDF) {
        if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
        k = 2;
        // Below U+0300 every character is such a one, of one column.
        if (b >= 0xCC && (w = unicode::ColonneStabili((b & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu))) == 0) return false;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) return false;
        k = 3;
        const char32_t c = (b & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu);
        // An overlong form is no character; a surrogate has no columns.
        if (c < 0x800 || (w = unicode::ColonneStabili(c)) == 0) return false;
      } else {
        return false;
      }
    }
    if (taglio == n && colonne + static_cast<std::size_t>(w) > TipoFrase::kCapacita) taglio = i;
    colonne += static_cast<std::size_t>(w);
    i += k;
  }
  return true;
}

}  // namespace

void AssegnaLetto(TipoFrase& frase, std::string_view byte) {
  if (std::size_t taglio = 0; Stabile(byte, taglio)) {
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
