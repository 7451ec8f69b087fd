#include "data/text.h"

void AssegnaLetto(TipoFrase& frase, std::string_view byte) {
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
