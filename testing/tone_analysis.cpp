#include "testing/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr double kTolleranzaPeriodo = 0.15;  // a period this much off starts a new tone

struct Regione {
  std::size_t inizio, fine;  // half loudness, fine exclusive
};

// Runs of sound, split where silence lasts longer than `pausa` samples.
std::vector<Regione> TrovaRegioni(std::span<const std::int16_t> x, std::size_t pausa) {
  int picco = 0;
  for (const std::int16_t v : x) picco = std::max(picco, std::abs(static_cast<int>(v)));
  std::vector<Regione> regioni;
  if (picco < 64) return regioni;
  const int soglia = picco / 8;
  std::size_t i = 0;
  while (i < x.size()) {
    if (std::abs(static_cast<int>(x[i])) < soglia) {
      ++i;
      continue;
    }
    std::size_t fine = i + 1, ultimo_forte = i;
    while (fine < x.size() && fine - ultimo_forte <= pausa) {
      if (std::abs(static_cast<int>(x[fine])) >= soglia) ultimo_forte = fine;
      ++fine;
    }
    regioni.push_back({i, ultimo_forte + 1});
    i = ultimo_forte + 1;
  }
  // Each run is measured where it is half as loud as its loudest.
  for (Regione& r : regioni) {
    int locale = 0;
    for (std::size_t k = r.inizio; k < r.fine; ++k) locale = std::max(locale, std::abs(static_cast<int>(x[k])));
    while (2 * std::abs(static_cast<int>(x[r.inizio])) < locale) ++r.inizio;
    while (2 * std::abs(static_cast<int>(x[r.fine - 1])) < locale) --r.fine;
  }
  return regioni;
}

struct Gruppo {
  std::vector<double> salite;  // rising zero crossings, in samples
  double periodo = 0;
};

}  // namespace

std::vector<TonoUdito> MisuraToni(std::span<const std::int16_t> x, unsigned al_secondo) {
  std::vector<TonoUdito> toni;
  const double ms = al_secondo / 1000.0;
  for (const Regione& r : TrovaRegioni(x, al_secondo / 1000)) {
    // Consecutive crossings a steady period apart make one tone.
    std::vector<Gruppo> gruppi;
    for (std::size_t i = r.inizio + 1; i < r.fine; ++i) {
      if (!(x[i - 1] < 0 && x[i] >= 0)) continue;
      const double salita = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
      if (!gruppi.empty()) {
        const std::vector<double>& s = gruppi.back().salite;
        const double d = salita - s.back();
        if (s.size() < 2) {
          gruppi.back().salite.push_back(salita);
          continue;
        }
        const double media = (s.back() - s.front()) / static_cast<double>(s.size() - 1);
        if (std::abs(d - media) <= kTolleranzaPeriodo * media) {
          gruppi.back().salite.push_back(salita);
          continue;
        }
      }
      gruppi.push_back({{salita}, 0});
    }
    std::erase_if(gruppi, [](const Gruppo& g) { return g.salite.size() < 3; });
    if (gruppi.empty()) continue;
    for (Gruppo& g : gruppi) {
      // The mean over the tone, leaving out a period at each end that may
      // straddle a change of pitch.
      const std::vector<double>& s = g.salite;
      const std::size_t n = s.size();
      g.periodo =
          n >= 5 ? (s[n - 2] - s[1]) / static_cast<double>(n - 3) : (s[n - 1] - s[0]) / static_cast<double>(n - 1);
    }
    // Between two tones the wave runs on without a jump: the period that
    // straddles the change is part one pitch, part the other, and that
    // places the change.
    std::vector<double> confini{static_cast<double>(r.inizio)};
    for (std::size_t k = 1; k < gruppi.size(); ++k) {
      const double a = gruppi[k - 1].salite.back(), b = gruppi[k].salite.front();
      const double ta = gruppi[k - 1].periodo, tb = gruppi[k].periodo;
      double cambio = (a + b) / 2;
      if (std::abs(1 / ta - 1 / tb) > 1e-9) cambio = (1 - b / tb + a / ta) / (1 / ta - 1 / tb);
      confini.push_back(std::clamp(cambio, a, b));
    }
    confini.push_back(static_cast<double>(r.fine));
    for (std::size_t k = 0; k < gruppi.size(); ++k) {
      toni.push_back({confini[k] / ms, (confini[k + 1] - confini[k]) / ms, al_secondo / gruppi[k].periodo,
                      static_cast<int>(gruppi[k].salite.size())});
    }
  }
  return toni;
}

std::optional<Registrazione> LeggiWav(const std::string& percorso) {
  std::ifstream f(percorso, std::ios::binary);
  const std::string dati((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t p) {
    return static_cast<unsigned>(static_cast<unsigned char>(dati[p]) | static_cast<unsigned char>(dati[p + 1]) << 8);
  };
  const auto u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
  if (dati.size() < 12 || dati.compare(0, 4, "RIFF") != 0 || dati.compare(8, 4, "WAVE") != 0) return std::nullopt;
  Registrazione r;
  unsigned canali = 0, bit = 0;
  for (std::size_t p = 12; p + 8 <= dati.size();) {
    const std::string id = dati.substr(p, 4);
    std::size_t lunghezza = u32(p + 4);
    p += 8;
    if (id == "fmt " && p + 16 <= dati.size()) {
      canali = u16(p + 2);
      r.al_secondo = u32(p + 4);
      bit = u16(p + 14);
    } else if (id == "data") {
      // A recording cut short may not have its length filled in.
      if (lunghezza == 0 || p + lunghezza > dati.size()) lunghezza = dati.size() - p;
      if (canali == 0 || bit != 16) return std::nullopt;
      for (std::size_t q = p; q + 2 * canali <= p + lunghezza; q += 2 * canali) {
        r.campioni.push_back(static_cast<std::int16_t>(u16(q)));
      }
      return r;
    }
    p += lunghezza + (lunghezza & 1);
  }
  return std::nullopt;
}
