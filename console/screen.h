// The screen model: 80 x 25 cells, the window, the cursor, the current
// attribute and every effect of writing. It does no I/O; the devices mirror
// it, told through one observer of what changed besides the cells. All the
// console's rules live here, once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/unicode.h"

// One cell: one character with the marks that belong to it, and its
// attribute. A wide character takes two cells, each holding it: the first
// marked kSinistra, the second kDestra; nothing ever stands in one half
// without the other.
struct Cella {
  enum Parte : std::uint8_t { kIntera, kSinistra, kDestra };
  char32_t car = U' ';      // a code-page-437 code is held as its glyph
  std::uint8_t attr = 7;    // bits 0-3 foreground, 4-6 background, 7 blink
  Parte parte = kIntera;
  std::uint16_t segni = 0;  // its marks: unicode::Segni(segni)
  friend bool operator==(const Cella&, const Cella&) = default;
};
// Two screens of cells and the presenter's shadow stay small.
static_assert(sizeof(Cella) == 8);

// The most bytes of UTF-8 one cell is written as.
inline constexpr std::size_t kMassimoByteCella = 4 * (1 + unicode::Grafema::kMassimoSegni);

char* ScriviGlifoComposto(const Cella& c, char* dove);
// Writes at `dove`, which has room for kMassimoByteCella bytes, the UTF-8 of
// the cell that a terminal is sent and a listing holds: its character, then
// its marks; nothing for the second half of a wide character, whose first
// half stands for both. Gives the end of what it wrote.
inline char* ScriviGlifo(const Cella& c, char* dove) {
  // Most cells of a screen: a character of one byte and no mark.
  if (c.car < 0x80 && c.segni == 0 && c.parte != Cella::kDestra) {
    *dove = static_cast<char>(c.car);
    return dove + 1;
  }
  return ScriviGlifoComposto(c, dove);
}
// Appends the bytes ScriviGlifo writes.
inline void AccodaGlifo(const Cella& c, std::string& out) {
  char byte[kMassimoByteCella];
  out.append(byte, static_cast<std::size_t>(ScriviGlifo(c, byte) - byte));
}

// The cursor spans scan lines `inizio` to `fine` of its 8-line cell.
struct FormaCursore {
  std::uint16_t inizio = 6;
  std::uint16_t fine = 7;
  // A shape that starts below the cell's last line, or ends before it
  // starts (the start-up 12-12), shows no cursor at all.
  constexpr bool Visibile() const { return inizio <= fine && inizio <= 7; }
  friend bool operator==(const FormaCursore&, const FormaCursore&) = default;
};

// A rectangle in screen coordinates, 1-based and inclusive.
struct Rettangolo {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  friend bool operator==(const Rettangolo&, const Rettangolo&) = default;
};

// What changes besides cells, for a device that mirrors the model: with
// terminal scrolls and clears, or as text where a row gone from the screen
// must still come out. Each call comes as the change is made.
class OsservatoreSchermo {
 public:
  virtual ~OsservatoreSchermo() = default;
  // The window `area` scrolls up a row. `uscita` is the row leaving its top,
  // the cells of its columns (area.x2 - area.x1 + 1 of them); the new bottom
  // row is blank in `attr`.
  virtual void Scorre(const Rettangolo& area, const Cella* uscita, std::uint8_t attr) = 0;
  // ClrScr with the window the whole screen.
  virtual void PulitoTutto() = 0;
  // Code 7 written.
  virtual void Campanello() = 0;
};

class Screen {
 public:
  static constexpr int kColonne = 80;
  static constexpr int kRighe = 25;

  // Window-relative operations, with the names and rules of the console.
  void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
  void ClrScr();
  void ClrEol();
  void GotoXY(std::uint8_t x, std::uint8_t y);
  std::uint8_t WhereX() const { return static_cast<std::uint8_t>(x_ - finestra_.x1 + 1); }
  std::uint8_t WhereY() const { return static_cast<std::uint8_t>(y_ - finestra_.y1 + 1); }
  void TextColor(std::uint8_t c);
  void TextBackground(std::uint8_t c);
  void HighVideo() { attr_ |= 8; }
  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t a) { attr_ = a; }
  void AltezzaCursore(std::uint16_t inizio, std::uint16_t fine) { forma_ = {inizio, fine}; }

  // Writes one code at the cursor: 13, 10, 8 and 7 act, the rest shows.
  void Scrivi(std::uint8_t code);
  // Writes one code at the cursor as its glyph, whatever it is: for texts
  // that come from outside the program, which must never act on the screen.
  void ScriviGlifo(std::uint8_t code);
  // The same as Scrivi for each byte of `testo`, and ScriviGlifo for each
  // of `glifi`: a run of glyphs along a row is written at once.
  void ScriviTesto(std::string_view testo);
  void ScriviGlifi(std::string_view glifi);
  // Writes one character with its marks at the cursor (never acting). A
  // wide one takes two cells, or shows as unicode::kSostituto when it would
  // start in the window's last column: rows never wrap in the middle of a
  // character.
  void ScriviGrafema(const unicode::Grafema& g);

  // Screen coordinates, 1-based, independent of the window.
  const Cella& At(int colonna, int riga) const { return celle_[Indice(colonna, riga)]; }
  // Whether the program has written or cleared the cell since start (a
  // scroll moves the mark with the cell): the others still show whatever
  // the terminal showed before the program.
  bool Toccata(int colonna, int riga) const { return toccate_[static_cast<std::size_t>(Indice(colonna, riga))]; }
  int CursoreColonna() const { return x_; }
  int CursoreRiga() const { return y_; }
  void PosizionaCursore(int colonna, int riga);  // where a device found it
  FormaCursore Forma() const { return forma_; }
  Rettangolo Finestra() const { return finestra_; }

  // Who is told of the changes besides cells, or nobody. A copy of the model
  // (a snapshot) is watched by nobody.
  void Osserva(OsservatoreSchermo* osservatore) { osservatore_.chi = osservatore; }

 private:
  static int Indice(int colonna, int riga) { return (riga - 1) * kColonne + (colonna - 1); }
  Cella& Presso(int colonna, int riga) { return celle_[static_cast<std::size_t>(Indice(colonna, riga))]; }
  void Metti(int colonna, int riga, const Cella& c);
  // See SistemaMeta; most cells are whole characters, with nothing to mend.
  void SistemaBordo(int colonna, int riga) {
    const int i = Indice(colonna, riga);
    if ((colonna == 1 || celle_[static_cast<std::size_t>(i - 1)].parte != Cella::kSinistra) &&
        (colonna > kColonne || celle_[static_cast<std::size_t>(i)].parte != Cella::kDestra))
      return;
    SistemaMeta(colonna, riga);
  }
  void SistemaMeta(int colonna, int riga);
  void Avanza(int colonne);
  void Riempi(int x1, int x2, int riga);
  void ScorriFinestra();
  void ACapo();

  std::array<Cella, kColonne * kRighe> celle_{};
  // A byte a cell, so that a row is cleared or moved at once.
  std::array<bool, kColonne * kRighe> toccate_{};
  Rettangolo finestra_{};
  int x_ = 1, y_ = 1;
  std::uint8_t attr_ = 7;
  FormaCursore forma_{};
  struct Osservatore {
    OsservatoreSchermo* chi = nullptr;
    Osservatore() = default;
    Osservatore(const Osservatore&) {}
    Osservatore& operator=(const Osservatore&) {
      chi = nullptr;
      return *this;
    }
  } osservatore_;
};
