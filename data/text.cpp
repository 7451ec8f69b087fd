#include "data/text.h"

#include <array>

void AssegnaLetto(TipoFrase& frase, std::string_view byte) {
  if (std::size_t taglio = 0; TenutoComeScritto(byte, taglio)) {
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
      w = unicode::ColonneDi(t.classe, colonne == 0);
    } else if (c < 0x20 || c == 0x7F) {
      w = unicode::ColonneDi(c, colonne == 0);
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
