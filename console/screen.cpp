#include "console/screen.h"

#include <algorithm>

void Screen::Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > kColonne || y1 < 1 || y1 > y2 || y2 > kRighe) return;
  finestra_ = {x1, y1, x2, y2};
  x_ = x1;
  y_ = y1;
}

void Screen::Riempi(int x1, int x2, int riga) {
  for (int x = x1; x <= x2; ++x) {
    celle_[Indice(x, riga)] = {' ', attr_};
    toccate_.set(static_cast<std::size_t>(Indice(x, riga)));
  }
}

void Screen::ClrScr() {
  for (int y = finestra_.y1; y <= finestra_.y2; ++y) Riempi(finestra_.x1, finestra_.x2, y);
  x_ = finestra_.x1;
  y_ = finestra_.y1;
  if (finestra_ == Rettangolo{} && osservatore_.chi != nullptr) osservatore_.chi->PulitoTutto();
}

void Screen::ClrEol() { Riempi(x_, finestra_.x2, y_); }

void Screen::GotoXY(std::uint8_t x, std::uint8_t y) {
  const int colonna = finestra_.x1 + x - 1;
  const int riga = finestra_.y1 + y - 1;
  if (x < 1 || y < 1 || colonna > finestra_.x2 || riga > finestra_.y2) return;
  x_ = colonna;
  y_ = riga;
}

void Screen::TextColor(std::uint8_t c) {
  if (c > 15) c = static_cast<std::uint8_t>((c & 15) + 128);
  attr_ = static_cast<std::uint8_t>((attr_ & 112) | c);
}

void Screen::TextBackground(std::uint8_t c) {
  attr_ = static_cast<std::uint8_t>((attr_ & 143) | ((c & 7) * 16));
}

void Screen::PosizionaCursore(int colonna, int riga) {
  x_ = std::clamp(colonna, finestra_.x1, finestra_.x2);
  y_ = std::clamp(riga, finestra_.y1, finestra_.y2);
}

void Screen::ScorriFinestra() {
  const auto& f = finestra_;
  const int larghezza = f.x2 - f.x1 + 1;
  if (osservatore_.chi != nullptr) osservatore_.chi->Scorre(f, &celle_[Indice(f.x1, f.y1)], attr_);
  for (int y = f.y1; y < f.y2; ++y) {
    std::copy_n(&celle_[Indice(f.x1, y + 1)], larghezza, &celle_[Indice(f.x1, y)]);
    for (int x = f.x1; x <= f.x2; ++x)
      toccate_[static_cast<std::size_t>(Indice(x, y))] = toccate_[static_cast<std::size_t>(Indice(x, y + 1))];
  }
  Riempi(f.x1, f.x2, f.y2);
}

void Screen::ACapo() {
  if (y_ < finestra_.y2)
    ++y_;
  else
    ScorriFinestra();
}

void Screen::Scrivi(std::uint8_t code) {
  switch (code) {
    case 13: x_ = finestra_.x1; return;
    case 10: ACapo(); return;
    case 8:
      if (x_ > finestra_.x1) --x_;
      return;
    case 7:
      if (osservatore_.chi != nullptr) osservatore_.chi->Campanello();
      return;
    default: ScriviGlifo(code);
  }
}

void Screen::ScriviGlifo(std::uint8_t code) {
  celle_[Indice(x_, y_)] = {code, attr_};
  toccate_.set(static_cast<std::size_t>(Indice(x_, y_)));
  // Past the window's last column the cursor goes on at once, so the
  // bottom-right cell scrolls the window as soon as it is written.
  if (++x_ > finestra_.x2) {
    x_ = finestra_.x1;
    ACapo();
  }
}
