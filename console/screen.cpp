#include "console/screen.h"

#include <algorithm>
#include <cstring>

char* ScriviGlifoComposto(const Cella& c, char* dove) {
  if (c.parte == Cella::kDestra) return dove;
  const auto scrivi = [&dove](char32_t u) {
    const ByteUtf8 b = CodificaUtf8(u);
    dove = std::copy_n(b.byte, b.n, dove);
  };
  scrivi(c.car);
  for (const char32_t segno : unicode::Segni(c.segni)) scrivi(segno);
  return dove;
}

void Screen::Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > kColonne || y1 < 1 || y1 > y2 || y2 > kRighe) return;
  finestra_ = {x1, y1, x2, y2};
  x_ = x1;
  y_ = y1;
}

// The two halves of a wide character stay together: where the cells at
// `colonna` - 1 and `colonna` are no longer the two halves of one
// character, a half that has lost its other half becomes a blank in its
// own colours. The screen's edges count as cells of no character.
void Screen::SistemaMeta(int colonna, int riga) {
  Cella* sinistra = colonna > 1 ? &Presso(colonna - 1, riga) : nullptr;
  Cella* destra = colonna <= kColonne ? &Presso(colonna, riga) : nullptr;
  const bool apre = sinistra != nullptr && sinistra->parte == Cella::kSinistra;
  const bool chiude = destra != nullptr && destra->parte == Cella::kDestra;
  if (!apre && !chiude) return;
  if (apre && chiude && sinistra->car == destra->car && sinistra->segni == destra->segni &&
      sinistra->attr == destra->attr)
    return;
  if (apre) {
    *sinistra = {' ', sinistra->attr};
    toccate_[static_cast<std::size_t>(Indice(colonna - 1, riga))] = true;
  }
  if (chiude) {
    *destra = {' ', destra->attr};
    toccate_[static_cast<std::size_t>(Indice(colonna, riga))] = true;
  }
}

void Screen::Metti(int colonna, int riga, const Cella& c) {
  Presso(colonna, riga) = c;
  toccate_[static_cast<std::size_t>(Indice(colonna, riga))] = true;
}

void Screen::Riempi(int x1, int x2, int riga) {
  const std::size_t da = static_cast<std::size_t>(Indice(x1, riga));
  const std::size_t n = static_cast<std::size_t>(x2 - x1 + 1);
  // A cell is one 8-byte word: the row is filled a word at a time.
  const Cella bianca{' ', attr_};
  std::uint64_t parola;
  std::memcpy(&parola, &bianca, sizeof parola);
  for (std::size_t k = da; k < da + n; ++k) std::memcpy(static_cast<void*>(&celle_[k]), &parola, sizeof parola);
  std::fill_n(&toccate_[da], n, true);
  SistemaBordo(x1, riga);
  SistemaBordo(x2 + 1, riga);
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
    std::copy_n(&toccate_[static_cast<std::size_t>(Indice(f.x1, y + 1))], larghezza,
                &toccate_[static_cast<std::size_t>(Indice(f.x1, y))]);
    // A narrow window may cut a wide character in two at its edges.
    SistemaBordo(f.x1, y);
    SistemaBordo(f.x2 + 1, y);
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

void Screen::Avanza(int colonne) {
  // Past the window's last column the cursor goes on at once, so the
  // bottom-right cell scrolls the window as soon as it is written.
  x_ += colonne;
  if (x_ > finestra_.x2) {
    x_ = finestra_.x1;
    ACapo();
  }
}

void Screen::ScriviGlifo(std::uint8_t code) {
  Metti(x_, y_, {cp437::kGlifi[code], attr_});
  SistemaBordo(x_, y_);
  SistemaBordo(x_ + 1, y_);
  Avanza(1);
}

void Screen::ScriviGlifi(std::string_view glifi) {
  const auto* p = reinterpret_cast<const unsigned char*>(glifi.data());
  std::size_t resta = glifi.size();
  while (resta > 0) {
    // As far as the window's row goes: between two whole cells written in
    // a row no wide character can be cut, so only the run's two ends are
    // looked at.
    const std::size_t n = std::min(resta, static_cast<std::size_t>(finestra_.x2 - x_ + 1));
    const std::size_t da = static_cast<std::size_t>(Indice(x_, y_));
    for (std::size_t k = 0; k < n; ++k) {
      const Cella c{cp437::kGlifi[p[k]], attr_};
      std::memcpy(static_cast<void*>(&celle_[da + k]), &c, sizeof c);  // one store
      toccate_[da + k] = true;
    }
    SistemaBordo(x_, y_);
    SistemaBordo(x_ + static_cast<int>(n), y_);
    Avanza(static_cast<int>(n));
    p += n;
    resta -= n;
  }
}

void Screen::ScriviTesto(std::string_view testo) {
  std::size_t i = 0;
  while (i < testo.size()) {
    std::size_t j = i;
    while (j < testo.size()) {
      const char c = testo[j];
      if (c == 13 || c == 10 || c == 8 || c == 7) break;
      ++j;
    }
    ScriviGlifi(testo.substr(i, j - i));
    if (j == testo.size()) break;
    Scrivi(static_cast<std::uint8_t>(testo[j]));
    i = j + 1;
  }
}

void Screen::ScriviGrafema(const unicode::Grafema& g) {
  Cella c{g.car, attr_};
  if (g.segni > 0) {
    c.segni = unicode::RegistraSegni({g.segno, g.segni});
    if (c.segni == 0) c.car = unicode::kSostituto;  // no room left to keep them
  }
  if (g.largo && c.car != unicode::kSostituto) {
    if (x_ < finestra_.x2) {
      c.parte = Cella::kSinistra;
      Metti(x_, y_, c);
      c.parte = Cella::kDestra;
      Metti(x_ + 1, y_, c);
      SistemaBordo(x_, y_);
      SistemaBordo(x_ + 2, y_);
      Avanza(2);
      return;
    }
    c = {unicode::kSostituto, attr_};
  }
  Metti(x_, y_, c);
  SistemaBordo(x_, y_);
  SistemaBordo(x_ + 1, y_);
  Avanza(1);
}
