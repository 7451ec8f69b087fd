#include "text/unicode.h"

#include <algorithm>
#include <array>

namespace unicode {

int Colonne(std::string_view testo) {
  int colonne = 0;
  PerGrafema(testo, [&](const Grafema& g) { colonne += g.largo ? 2 : 1; });
  return colonne;
}

std::string ComeMostrato(std::string_view testo) {
  std::string out;
  out.reserve(testo.size());
  PerGrafema(testo, [&](const Grafema& g) {
    AccodaUtf8(g.car, out);
    for (std::size_t k = 0; k < g.segni; ++k) AccodaUtf8(g.segno[k], out);
  });
  return out;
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
