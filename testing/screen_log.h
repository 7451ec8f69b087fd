// What the screen model tells a device besides its cells, written down for
// a test: every scroll with the row that left (the window's columns, the
// rest blank), the clears of the whole screen and the bells.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "console/screen.h"

struct DiarioSchermo : OsservatoreSchermo {
  struct Scorrimento {
    Rettangolo area;
    std::uint8_t attr;
    std::array<Cella, Screen::kColonne> uscita;
  };
  std::vector<Scorrimento> scorrimenti;
  int pulizie = 0;
  int campanelli = 0;

  void Scorre(const Rettangolo& area, const Cella* uscita, std::uint8_t attr) override {
    Scorrimento& s = scorrimenti.emplace_back(Scorrimento{area, attr, {}});
    std::copy(uscita, uscita + (area.x2 - area.x1 + 1), s.uscita.begin() + (area.x1 - 1));
  }
  void PulitoTutto() override { ++pulizie; }
  void Campanello() override { ++campanelli; }
};
