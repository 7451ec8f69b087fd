#include "data/utf8_decoder.h"

#include <iconv.h>
#include <locale.h>

#include <array>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

// Code page 437's codes 128-255 by Unicode character, page by page of 256
// characters: the pages its upper half uses, each a table of the codes (0
// where the page has none).
constexpr char32_t kPagine[] = {0x00, 0x01, 0x03, 0x20, 0x22, 0x23, 0x25};
constexpr std::size_t kNumeroPagine = std::size(kPagine);

struct TabellaInversa {
  std::array<std::int8_t, 0x26> pagina{};  // index into codici + 1, 0: no code on that page
  std::array<std::array<std::uint8_t, 256>, kNumeroPagine> codici{};
};

constexpr TabellaInversa Costruisci() {
  TabellaInversa t;
  for (std::size_t k = 0; k < kNumeroPagine; ++k) t.pagina[kPagine[k]] = static_cast<std::int8_t>(k + 1);
  for (int code = 128; code < 256; ++code) {
    const char32_t c = cp437::kGlifi[static_cast<std::size_t>(code)];
    if ((c >> 8) >= t.pagina.size() || t.pagina[c >> 8] == 0) throw "a code-page-437 character outside the pages";
    t.codici[static_cast<std::size_t>(t.pagina[c >> 8] - 1)][c & 0xFF] = static_cast<std::uint8_t>(code);
  }
  return t;
}

constexpr TabellaInversa kInversa = Costruisci();

int CodiceAlto(char32_t c) {
  const char32_t p = c >> 8;
  if (p >= kInversa.pagina.size() || kInversa.pagina[p] == 0) return 0;
  return kInversa.codici[static_cast<std::size_t>(kInversa.pagina[p] - 1)][c & 0xFF];
}

// A code-page-437 character of one byte.
Carattere437 UnByte(char c) { return {{c}, 1}; }

// The C library's transliteration. Its tables for letters with marks (Ł, š,
// ț) come with a locale's character type, and the program runs in the "C"
// locale, whose transliteration knows none of them: the conversion works in
// C.UTF-8, set for this thread alone while it converts, so nothing else of
// the program changes and no setting of the user's is read. Without that
// locale the letters with marks read as "?".
class Traslitteratore {
 public:
  Traslitteratore()
      : conversione_(iconv_open("CP437//TRANSLIT", "UTF-8")), locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
  ~Traslitteratore() {
    if (conversione_ != kNessuna) iconv_close(conversione_);
    if (locale_ != nullptr) freelocale(locale_);
  }
  Traslitteratore(const Traslitteratore&) = delete;
  Traslitteratore& operator=(const Traslitteratore&) = delete;

  Carattere437 Converti(char32_t c) {
    if (conversione_ == kNessuna) return UnByte('?');
    ByteUtf8 utf8 = CodificaUtf8(c);
    char uscita[16];
    char* in = utf8.byte;
    std::size_t restano = utf8.n;
    char* out = uscita;
    std::size_t spazio = sizeof uscita;
    const locale_t prima = locale_ != nullptr ? uselocale(locale_) : nullptr;
    const std::size_t esito = iconv(conversione_, &in, &restano, &out, &spazio);
    iconv(conversione_, nullptr, nullptr, nullptr, nullptr);
    if (prima != nullptr) uselocale(prima);
    const auto scritti = static_cast<std::size_t>(out - uscita);
    if (esito == static_cast<std::size_t>(-1) || restano != 0 || scritti > Carattere437::kMassimo) return UnByte('?');
    Carattere437 r{{}, static_cast<std::uint8_t>(scritti)};
    for (std::size_t i = 0; i < scritti; ++i) r.byte[i] = uscita[i];
    return r;
  }

 private:
  static inline const iconv_t kNessuna = reinterpret_cast<iconv_t>(-1);
  iconv_t conversione_;
  locale_t locale_;
};

// The characters met so far, so that a file full of the same few letters
// asks the C library once for each: a fixed table, so memory stays the same
// whatever the file holds.
struct Memoria {
  static constexpr std::size_t kPosti = 256;
  struct Posto {
    char32_t c = 0;  // 0: empty (U+0000 is never looked up)
    Carattere437 r{};
  };
  std::array<Posto, kPosti> posti{};
};

}  // namespace

Carattere437 Cp437Di(char32_t c) {
  if (const int code = CodiceAlto(c); code != 0) return UnByte(static_cast<char>(code));
  static Traslitteratore traslitteratore;
  static Memoria memoria;
  Memoria::Posto& posto = memoria.posti[(c ^ (c >> 8)) % Memoria::kPosti];
  if (posto.c != c) posto = {c, traslitteratore.Converti(c)};
  return posto.r;
}
