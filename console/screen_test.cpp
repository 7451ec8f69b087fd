#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/screen_log.h"

namespace {

void Scrivi(Screen& s, std::string_view testo) {
  for (const char c : testo) s.Scrivi(static_cast<std::uint8_t>(c));
}

std::string Riga(const Screen& s, int riga, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) out += static_cast<char>(s.At(x, riga).car);
  return out;
}

TEST(Screen, WritingWrapsAtTheWindowEdgeAndTheBottomRightCellScrollsAtOnce) {
  Screen s;
  s.Window(11, 3, 20, 5);  // 10 x 3
  s.SetTextAttr(0x1E);
  Scrivi(s, "0123456789abcdefghijKLMNOPQRST");
  // The last character filled the bottom-right cell: the window has already
  // scrolled, the first row is gone and the new bottom row is blank.
  EXPECT_EQ(Riga(s, 3, 11, 20), "abcdefghij");
  EXPECT_EQ(Riga(s, 4, 11, 20), "KLMNOPQRST");
  EXPECT_EQ(Riga(s, 5, 11, 20), "          ");
  EXPECT_EQ(s.At(11, 5).attr, 0x1E);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 3);
  // Outside the window nothing moved.
  EXPECT_EQ(s.At(10, 3), (Cella{' ', 7}));
  EXPECT_EQ(s.At(11, 2), (Cella{' ', 7}));
  EXPECT_EQ(s.At(11, 6), (Cella{' ', 7}));
}

TEST(Screen, ControlCodesActInsteadOfShowing) {
  Screen s;
  DiarioSchermo diario;
  s.Osserva(&diario);
  Scrivi(s, "abc\rX");
  EXPECT_EQ(Riga(s, 1, 1, 3), "Xbc");
  Scrivi(s, "\nY");  // a line feed keeps the column
  EXPECT_EQ(s.At(2, 2).car, 'Y');
  Scrivi(s, "\b\bZ");
  EXPECT_EQ(s.At(1, 2).car, 'Z');
  Scrivi(s, "\r\b\b");  // backspace stops at column 1
  EXPECT_EQ(s.WhereX(), 1);
  Scrivi(s, "\a");
  EXPECT_EQ(diario.campanelli, 1);
  EXPECT_EQ(s.WhereX(), 1);
  // Other control codes show their glyph.
  Scrivi(s, "\x01\x1A");
  EXPECT_EQ(s.At(1, 2).car, 1);
  EXPECT_EQ(s.At(2, 2).car, 26);
}

TEST(Screen, BackspaceStopsAtTheLeftEdgeOfANarrowerWindow) {
  Screen s;
  s.Window(11, 3, 30, 10);
  Scrivi(s, "ab\b\bZ\b\b\bY");  // the second and third backspaces find the edge
  EXPECT_EQ(Riga(s, 3, 10, 13), " Yb ");
  EXPECT_EQ(s.WhereX(), 2);
  EXPECT_EQ(s.WhereY(), 1);
}

TEST(Screen, GlyphsNeverAct) {
  Screen s;
  DiarioSchermo diario;
  s.Osserva(&diario);
  s.GotoXY(80, 1);
  for (const char c : std::string_view("\r\n\b\a")) s.ScriviGlifo(static_cast<std::uint8_t>(c));
  EXPECT_EQ(s.At(80, 1).car, 13);  // then the cursor wraps as after any cell
  EXPECT_EQ(Riga(s, 2, 1, 3), "\n\b\a");
  EXPECT_EQ(s.WhereX(), 4);
  EXPECT_EQ(s.WhereY(), 2);
  EXPECT_EQ(diario.campanelli, 0);
}

TEST(Screen, LineFeedOnTheBottomRowScrollsOnlyTheWindow) {
  Screen s;
  DiarioSchermo diario;
  s.Osserva(&diario);
  Scrivi(s, "top");
  s.Window(1, 6, 80, 24);
  s.SetTextAttr(0x70);
  s.GotoXY(1, 19);
  Scrivi(s, "line\r\n");
  EXPECT_EQ(Riga(s, 23, 1, 4), "line");
  EXPECT_EQ(s.At(1, 24), (Cella{' ', 0x70}));
  EXPECT_EQ(Riga(s, 1, 1, 3), "top");
  ASSERT_EQ(diario.scorrimenti.size(), 1u);
  EXPECT_EQ(diario.scorrimenti[0].area, (Rettangolo{1, 6, 80, 24}));
  EXPECT_EQ(diario.scorrimenti[0].attr, 0x70);
}

std::string Testo(const std::array<Cella, Screen::kColonne>& r, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) out += static_cast<char>(r[static_cast<std::size_t>(x - 1)].car);
  return out;
}

TEST(Screen, TheRowLeavingTheWindowsTopIsToldAsItGoes) {
  Screen s;
  DiarioSchermo diario;
  s.Osserva(&diario);
  s.GotoXY(1, 2);
  Scrivi(s, "XY");  // beside the window
  s.Window(3, 2, 6, 3);  // 4 x 2
  Scrivi(s, "abcdefghijkl");  // "abcd" and "efgh" scroll out, "ijkl" on top
  ASSERT_EQ(diario.scorrimenti.size(), 2u);
  // Only the window's columns: "XY" beside it never left the screen.
  EXPECT_EQ(Testo(diario.scorrimenti[0].uscita, 1, 8), "  abcd  ");
  EXPECT_EQ(Testo(diario.scorrimenti[1].uscita, 1, 8), "  efgh  ");
  EXPECT_EQ(diario.scorrimenti[0].uscita[2].attr, 7);
  // A copy of the model is watched by nobody.
  Screen copia = s;
  Scrivi(copia, "mnopqrst\a");
  copia.Window(1, 1, 80, 25);
  copia.ClrScr();
  EXPECT_EQ(diario.scorrimenti.size(), 2u);
  EXPECT_EQ(diario.campanelli + diario.pulizie, 0);
}

TEST(Screen, ClearingStaysInTheWindowInTheCurrentAttribute) {
  Screen s;
  DiarioSchermo diario;
  s.Osserva(&diario);
  s.Window(5, 5, 10, 6);
  s.SetTextAttr(0x4F);
  s.ClrScr();
  EXPECT_EQ(s.At(5, 5), (Cella{' ', 0x4F}));
  EXPECT_EQ(s.At(10, 6), (Cella{' ', 0x4F}));
  EXPECT_EQ(s.At(4, 5).attr, 7);
  EXPECT_EQ(s.At(11, 6).attr, 7);
  EXPECT_EQ(s.At(5, 7).attr, 7);
  EXPECT_EQ(diario.pulizie, 0);  // not the whole screen

  s.GotoXY(3, 2);
  s.SetTextAttr(0x20);
  s.ClrEol();
  EXPECT_EQ(s.At(6, 6).attr, 0x4F);
  EXPECT_EQ(s.At(7, 6).attr, 0x20);
  EXPECT_EQ(s.At(10, 6).attr, 0x20);
  EXPECT_EQ(s.At(11, 6).attr, 7);
  EXPECT_EQ(s.WhereX(), 3);  // the cursor stays

  s.Window(1, 1, 80, 25);
  s.ClrScr();
  EXPECT_EQ(diario.pulizie, 1);
}

TEST(Screen, GotoOutsideTheWindowIsIgnored) {
  Screen s;
  s.Window(1, 6, 80, 24);
  s.GotoXY(1, 3);
  // In column 1, one column to the left is column 0: nothing happens.
  s.GotoXY(s.WhereX() - 1, s.WhereY());
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 3);
  for (auto [x, y] : {std::pair{81, 1}, {1, 20}, {0, 1}, {1, 0}}) {
    s.GotoXY(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
    EXPECT_EQ(s.WhereX(), 1);
    EXPECT_EQ(s.WhereY(), 3);
  }
}

TEST(Screen, BadWindowsAreIgnored) {
  Screen s;
  s.Window(2, 2, 10, 10);
  s.GotoXY(3, 3);
  for (auto [x1, y1, x2, y2] : {std::tuple{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
                                {10, 1, 9, 25}, {1, 10, 80, 9}}) {
    s.Window(static_cast<std::uint8_t>(x1), static_cast<std::uint8_t>(y1), static_cast<std::uint8_t>(x2),
             static_cast<std::uint8_t>(y2));
    EXPECT_EQ(s.Finestra(), (Rettangolo{2, 2, 10, 10}));
    EXPECT_EQ(s.WhereX(), 3);
  }
  s.Window(1, 1, 1, 1);  // one cell is a window
  EXPECT_EQ(s.Finestra(), (Rettangolo{1, 1, 1, 1}));
  EXPECT_EQ(s.WhereX(), 1);
}

TEST(Screen, ColourBitRules) {
  struct Caso {
    std::uint8_t prima;
    char op;  // 'f' TextColor, 'b' TextBackground, 'h' HighVideo
    std::uint8_t c;
    std::uint8_t dopo;
  };
  const Caso casi[] = {
      {0x70, 'f', 15, 0x7F},   // keeps the background
      {0xF0, 'f', 0, 0x70},    // clears blink
      {0x70, 'f', 128, 0xF0},  // 128: blinking black
      {0x07, 'f', 31, 0x8F},   // above 15: low four bits plus blink
      {0x07, 'f', 20, 0x84},
      {0x0F, 'b', 15, 0x7F},   // only the three low bits: light grey
      {0x8F, 'b', 1, 0x9F},    // keeps foreground and blink
      {0x70, 'h', 0, 0x78},
  };
  for (const auto& k : casi) {
    Screen s;
    s.SetTextAttr(k.prima);
    if (k.op == 'f') s.TextColor(k.c);
    if (k.op == 'b') s.TextBackground(k.c);
    if (k.op == 'h') s.HighVideo();
    EXPECT_EQ(s.TextAttr(), k.dopo) << int(k.prima) << ' ' << k.op << ' ' << int(k.c);
  }
}

}  // namespace
