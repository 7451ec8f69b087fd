#include "console/unicode.h"

#include "console/cp437.h"

#include <locale.h>
#include <utf8proc.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <bitset>

namespace unicode {
namespace {

// The C library's width of `c` in a UTF-8 locale, set for this thread alone
// while it answers, so nothing else of the program changes. Without that
// locale utf8proc's width stands alone.
int LarghezzaC(char32_t c, int altrimenti) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return altrimenti;
  const locale_t prima = uselocale(utf8);
  const int w = wcwidth(static_cast<wchar_t>(c));
  uselocale(prima);
  return w;
}

bool ControlloDiDirezione(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

Classe Calcola(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Classe::kIllegibile;
  // Inside a line a byte order mark is only a zero-width no-break space,
  // which some terminals show and others do not.
  if (ControlloDiDirezione(c) || c == 0xFEFF) return Classe::kIllegibile;
  if (c == 0x200C || c == 0x200D) return Classe::kSegno;
  // The glyphs of code page 437 take one cell each, as on every screen the
  // program ever drew; asking the C library about them would load a locale
  // at every start for nothing.
  if (cp437::Codice(c) >= 0) return Classe::kStretto;
  const auto punto = static_cast<utf8proc_int32_t>(c);
  const int u = utf8proc_charwidth(punto);
  const int w = LarghezzaC(c, u);
  if (u != w) return Classe::kIllegibile;
  const utf8proc_category_t categoria = utf8proc_category(punto);
  if (categoria == UTF8PROC_CATEGORY_CN || categoria == UTF8PROC_CATEGORY_CS) return Classe::kIllegibile;
  const bool segno = categoria == UTF8PROC_CATEGORY_MN || categoria == UTF8PROC_CATEGORY_ME ||
                     categoria == UTF8PROC_CATEGORY_MC;
  if (u == 0) return segno ? Classe::kSegno : Classe::kIllegibile;
  return u == 2 ? Classe::kLargo : Classe::kStretto;
}

// The classes of the first 65536 characters, each found the first time it
// is met; the rest (emoji, rare scripts) asked each time.
struct Classi {
  std::array<std::uint8_t, 0x10000> classe{};
  std::bitset<0x10000> pronto;
};

Classi& LeClassi() {
  static Classi classi;
  return classi;
}

Classe ClasseBmp(char32_t c) {
  Classi& classi = LeClassi();
  if (!classi.pronto[c]) [[unlikely]] {
    classi.classe[c] = static_cast<std::uint8_t>(c >= 0xD800 && c < 0xE000 ? Classe::kIllegibile : Calcola(c));
    classi.pronto[c] = true;
  }
  return static_cast<Classe>(classi.classe[c]);
}

}  // namespace

Classe ClasseDi(char32_t c) { return c >= 0x10000 ? Calcola(c) : ClasseBmp(c); }

namespace {

// The characters that NFC may change or join to what precedes them: the
// combining marks, those that NFC changes alone, and every character that
// stands after the first in a canonical decomposition (a superset of those
// that compose with a character before them). Canonical decompositions all
// lie below U+30000.
constexpr char32_t kFineDecomposizioni = 0x30000;

struct Mutevoli {
  std::bitset<kFineDecomposizioni> bit;
  Mutevoli();
};

// Made the first time a text holds a character of U+0300 or more, so it
// must cost little: only a character with a canonical decomposition of its
// own in utf8proc's tables, or a Hangul syllable (decomposed by rule, with
// none in the tables), is decomposed; every other one would decompose to
// itself. A test holds this to the decomposition of every character.
Mutevoli::Mutevoli() {
  for (char32_t c = 0; c < kFineDecomposizioni; ++c) {
    const auto punto = static_cast<utf8proc_int32_t>(c);
    const utf8proc_property_t* const proprieta = utf8proc_get_property(punto);
    if (proprieta->combining_class != 0) bit.set(c);
    const bool canonica = proprieta->decomp_seqindex != UINT16_MAX && proprieta->decomp_type == 0;
    const bool sillaba =
        proprieta->boundclass == UTF8PROC_BOUNDCLASS_LV || proprieta->boundclass == UTF8PROC_BOUNDCLASS_LVT;
    if (!canonica && !sillaba) continue;
    utf8proc_int32_t parti[8];
    int classe = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(punto, parti, 8, UTF8PROC_DECOMPOSE, &classe);
    if (n < 1 || (n == 1 && parti[0] == punto)) continue;
    for (utf8proc_ssize_t k = 1; k < n && k < 8; ++k)
      if (static_cast<char32_t>(parti[k]) < kFineDecomposizioni) bit.set(static_cast<char32_t>(parti[k]));
    // Whether NFC gives the character back (not a singleton, not excluded):
    // it always gives a Hangul syllable back, composed by the same rule.
    if (sillaba) continue;
    const ByteUtf8 utf8 = CodificaUtf8(c);
    char normale[16];
    if (Nfc(utf8.view(), normale, sizeof normale) != utf8.n || !std::equal(utf8.byte, utf8.byte + utf8.n, normale))
      bit.set(c);
  }
}

}  // namespace

static const Mutevoli& IMutevoli() {
  static const Mutevoli mutevoli;
  return mutevoli;
}

bool dettaglio::Mutevole(char32_t c) {
  if (c >= kFineDecomposizioni) return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class != 0;
  // Nothing below U+0300 changes or joins.
  return c >= 0x300 && IMutevoli().bit[c];
}

Tratti TrattiDi(char32_t c) { return {ClasseDi(Glifo(c)), dettaglio::Mutevole(c)}; }

namespace dettaglio {

std::uint8_t colonne_stabili[0x10000];
std::uint8_t colonne_stabili_utf8[0x4000];
std::uint8_t stabili_due_byte[0x100];

std::uint8_t CalcolaColonneStabili(char32_t c) {
  int colonne = 0;
  if (c >= 0x80 && c < 0x10000 && !(c >= 0xD800 && c < 0xE000)) {
    const Tratti tratti = TrattiDi(c);
    if (!tratti.mutevole && tratti.classe != Classe::kSegno) colonne = ColonneDi(tratti.classe, false);
  }
  const auto v = static_cast<std::uint8_t>(colonne + 1);
  if (c < 0x10000) colonne_stabili[c] = v;
  if (c >= 0x80 && c < 0x800) {
    colonne_stabili_utf8[IndiceUtf8(c)] = v;
    if (v == 2) stabili_due_byte[c >> 3] = static_cast<std::uint8_t>(stabili_due_byte[c >> 3] | 1u << (c & 7));
  }
  return v;
}

}  // namespace dettaglio

bool NfcCerto(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  bool basso = true;
  for (std::size_t i = 0; i < utf8.size() && basso; ++i) basso = p[i] < 0xCC;
  if (basso) return true;
  for (std::size_t i = 0, k = 0; i < utf8.size(); i += k)
    if (dettaglio::Mutevole(LeggiCarattere(p + i, utf8.size() - i, k))) return false;
  return true;
}

std::size_t Nfc(std::string_view utf8, char* uscita, std::size_t spazio) {
  // Decomposed, a text of a line's 255 characters stays well within this.
  static std::array<utf8proc_int32_t, 2048> punti;
  const auto opzioni = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  const utf8proc_ssize_t n =
      utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                         punti.data(), static_cast<utf8proc_ssize_t>(punti.size()), opzioni);
  std::size_t lunghezza = 0;
  if (n >= 0 && static_cast<std::size_t>(n) <= punti.size()) {
    const utf8proc_ssize_t composti = utf8proc_normalize_utf32(punti.data(), n, opzioni);
    for (utf8proc_ssize_t i = 0; composti >= 0 && i < composti; ++i) {
      const ByteUtf8 u = CodificaUtf8(static_cast<char32_t>(punti[static_cast<std::size_t>(i)]));
      if (lunghezza + u.n > spazio) {
        lunghezza = spazio + 1;
        break;
      }
      std::copy_n(u.byte, u.n, uscita + lunghezza);
      lunghezza += u.n;
    }
    if (composti >= 0 && lunghezza <= spazio) return lunghezza;
  }
  lunghezza = std::min(utf8.size(), spazio);
  std::copy_n(utf8.data(), lunghezza, uscita);
  return lunghezza;
}

int Colonne(std::string_view testo) {
  int colonne = 0;
  PerGrafema(testo, [&](const Grafema& g) { colonne += g.largo ? 2 : 1; });
  return colonne;
}

namespace {

// Each entry: the marks, as many as a cell keeps; open addressing by a hash
// of them, so a look-up costs one or two probes.
struct TabellaSegni {
  static constexpr std::size_t kPosti = 4096;  // a power of two
  struct Posto {
    std::uint8_t n = 0;  // 0: empty
    std::array<char32_t, Grafema::kMassimoSegni> segno{};
  };
  std::array<Posto, kPosti> posti{};
  std::size_t usati = 0;
};

TabellaSegni& Tabella() {
  static TabellaSegni t;
  return t;
}

}  // namespace

std::uint16_t RegistraSegni(std::span<const char32_t> segni) {
  if (segni.empty() || segni.size() > Grafema::kMassimoSegni) return 0;
  TabellaSegni& t = Tabella();
  std::uint32_t h = 2166136261u;
  for (const char32_t c : segni) h = (h ^ c) * 16777619u;
  // Entry 0 is never used: 0 means no marks.
  for (std::size_t prova = 0; prova < TabellaSegni::kPosti; ++prova) {
    const std::size_t i = (h + prova) & (TabellaSegni::kPosti - 1);
    if (i == 0) continue;
    TabellaSegni::Posto& p = t.posti[i];
    if (p.n == 0) {
      // A table kept nearly full would make every look-up long.
      if (t.usati >= TabellaSegni::kPosti * 3 / 4) return 0;
      ++t.usati;
      p.n = static_cast<std::uint8_t>(segni.size());
      std::copy(segni.begin(), segni.end(), p.segno.begin());
      return static_cast<std::uint16_t>(i);
    }
    if (p.n == segni.size() && std::equal(segni.begin(), segni.end(), p.segno.begin())) return static_cast<std::uint16_t>(i);
  }
  return 0;
}

std::span<const char32_t> Segni(std::uint16_t numero) {
  if (numero == 0 || numero >= TabellaSegni::kPosti) return {};
  const TabellaSegni::Posto& p = Tabella().posti[numero];
  return {p.segno.data(), p.n};
}

}  // namespace unicode
