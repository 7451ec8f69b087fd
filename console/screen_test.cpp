#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/console_fixture.h"
#include "testing/screen_log.h"

namespace {

void Scrivi(Screen& s, std::string_view testo) {
  for (const char c : testo) s.Scrivi(static_cast<std::uint8_t>(c));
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
  EXPECT_EQ(s.At(1, 2).car, U'☺');
  EXPECT_EQ(s.At(2, 2).car, U'→');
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
  EXPECT_EQ(s.At(80, 1).car, U'♪');  // then the cursor wraps as after any cell
  EXPECT_EQ(RigaUtf8(s, 2), "◙◘•");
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

namespace {

void ScriviTesto(Screen& s, std::string_view utf8) {
  unicode::PerGrafema(utf8, [&](const unicode::Grafema& g) { s.ScriviGrafema(g); });
}

// What a row of cells holds: one entry per cell, "·" for the second half of
// a wide character, a mark after its character.
std::string Celle(const Screen& s, int riga, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) {
    const Cella& c = s.At(x, riga);
    if (c.parte == Cella::kDestra) {
      out += "·";
      continue;
    }
    AccodaGlifo(c, out);
  }
  return out;
}

}  // namespace

TEST(Screen, AWideCharacterTakesTwoCellsAndTheCursorMovesTwoColumns) {
  Screen s;
  ScriviTesto(s, "a中b");
  EXPECT_EQ(Celle(s, 1, 1, 5), "a中·b ");
  EXPECT_EQ(s.At(2, 1).parte, Cella::kSinistra);
  EXPECT_EQ(s.At(3, 1).parte, Cella::kDestra);
  EXPECT_EQ(s.At(3, 1).car, U'中');
  EXPECT_EQ(s.WhereX(), 5);
}

// Writing or clearing over either half of a wide character leaves the
// other half a blank in the colours it had; rows never wrap in the middle
// of a character.
TEST(Screen, WritingOverEitherHalfOfAWideCharacterBlanksTheOther) {
  struct Caso {
    const char* nome;
    std::function<void(Screen&)> scrivi;
    std::string riga;  // columns 1-6 of row 1
  };
  const Caso casi[] = {
      {"over the first half", [](Screen& s) { s.GotoXY(2, 1); ScriviTesto(s, "x"); }, "ax b  "},
      {"over the second half", [](Screen& s) { s.GotoXY(3, 1); ScriviTesto(s, "x"); }, "a xb  "},
      {"a code page 437 code over the second half", [](Screen& s) { s.GotoXY(3, 1); s.Scrivi(1); }, "a ☺b  "},
      {"a wide character one column on", [](Screen& s) { s.GotoXY(3, 1); ScriviTesto(s, "文"); }, "a 文·  "},
      {"a wide character one column before", [](Screen& s) { s.GotoXY(1, 1); ScriviTesto(s, "文"); }, "文· b  "},
      {"a clear from the second half", [](Screen& s) { s.GotoXY(3, 1); s.ClrEol(); }, "a     "},
      {"a narrow window's clear cuts it", [](Screen& s) { s.Window(3, 1, 10, 5); s.ClrScr(); }, "a     "},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    Screen s;
    s.SetTextAttr(0x1E);
    ScriviTesto(s, "a中b");
    s.SetTextAttr(0x70);
    caso.scrivi(s);
    EXPECT_EQ(Celle(s, 1, 1, 6), caso.riga);
    EXPECT_EQ(s.At(2, 1).parte == Cella::kSinistra, s.At(3, 1).parte == Cella::kDestra);
  }
  Screen s;
  s.SetTextAttr(0x1E);
  ScriviTesto(s, "a中b");
  s.SetTextAttr(0x70);
  s.GotoXY(3, 1);
  ScriviTesto(s, "x");
  EXPECT_EQ(s.At(2, 1), (Cella{' ', 0x1E}));  // the half left keeps its colours
}

TEST(Screen, AWideCharacterThatWouldStartInTheLastColumnShowsAsAQuestionMark) {
  Screen s;
  s.GotoXY(79, 1);
  ScriviTesto(s, "中文");
  EXPECT_EQ(Celle(s, 1, 79, 80), "中·");
  EXPECT_EQ(Celle(s, 2, 1, 3), "文· ");
  s.GotoXY(80, 3);
  ScriviTesto(s, "文");
  EXPECT_EQ(Celle(s, 3, 80, 80), "?");
  EXPECT_EQ(s.WhereY(), 4);
  EXPECT_EQ(s.WhereX(), 1);
  // The last column of a narrower window is a row's last column too.
  s.Window(1, 10, 10, 12);
  s.GotoXY(10, 1);
  ScriviTesto(s, "文");
  EXPECT_EQ(Celle(s, 10, 10, 12), "?  ");
}

TEST(Screen, ANarrowWindowsScrollThatCutsAWideCharacterBlanksItsHalves) {
  Screen s;
  s.GotoXY(4, 2);
  ScriviTesto(s, "中");  // columns 4-5 of row 2
  s.Window(5, 1, 20, 2);
  s.GotoXY(1, 2);
  s.Scrivi('\n');  // row 2 of the window rises into row 1
  EXPECT_EQ(Celle(s, 1, 3, 6), "    ");
  EXPECT_EQ(Celle(s, 2, 3, 6), "    ");
}

// Marks stay in the cell of the character before them; a character that
// would act on the terminal, or change how it lays out the row, is "?".
TEST(Screen, EachCharacterOfATextAsTheCellsHoldIt) {
  struct Caso {
    const char* nome;
    std::string testo;
    std::string celle;  // the first cells of row 1
  };
  const Caso casi[] = {
      {"a combining accent joins its letter", "e\u0301x", "e\u0301x"},
      {"two marks, and a joiner", "a\u0308\u0301\u200D\U0001F600", "a\u0308\u0301\u200D\U0001F600·"},
      {"a non-joiner stays with the letter before it", "\u0645\u200C\u0645", "\u0645\u200C\u0645"},
      {"a mark with nothing before it", "\u0301a", "?a"},
      {"C1 controls", "a\u0085\u009Bb", "a??b"},
      {"bidirectional controls", "\u202Eab\u2066\u200F\u061C", "?ab???"},
      {"a byte order mark inside a text", "a\uFEFFb", "a?b"},
      {"a character of no width that is no mark", "a\u200Bb", "a?b"},
      {"an unassigned character", "a\u0378b", "a?b"},
      {"a width that utf8proc and the C library disagree on", "a\u1160b", "a?b"},
      {"code page 437 bytes among UTF-8", "\x01\xE9t\xC3\xA9", "☺Θté"},
      {"look-alike glyphs are themselves", "☺♪←⌂", "☺♪←⌂"},
      {"more marks than a cell keeps", "a\u0300\u0301\u0302\u0303\u0304\u0305b", "?b"},
      {"a joiner between pictographs is not sent", "👨\u200D👩\u200D👧", "👨·👩·👧·"},
      {"nor with tones and selectors between", "👩🏽\u200D💻❤\uFE0F\u200D🔥", "👩·💻·❤🔥·"},
      {"a joiner after a pictograph and before a letter stays", "😀\u200Da", "😀\u200D·a"},
      {"a joiner before a pictograph after a letter stays", "a\u200D😀", "a\u200D😀·"},
      {"a skin tone is not sent", "👍🏽x", "👍·x"},
      {"presentation selectors are not sent", "❤\uFE0F✌\uFE0E", "❤✌"},
      {"a keycap is its digit", "1\uFE0F\u20E3#\u20E3", "1#"},
      {"regional indicators", "🇮🇹", "??"},
      {"what is left out opens no cell for a mark", "\uFE0F\u200D\U0001F3FB\u0301", "?\u0301"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    Screen s;
    ScriviTesto(s, caso.testo);
    std::string celle = Celle(s, 1, 1, 10);
    celle.erase(celle.find_last_not_of(' ') + 1);
    EXPECT_EQ(celle, caso.celle);
  }
}

TEST(Screen, TheSameMarksAreKeptOnceWhateverCellsHoldThem) {
  Screen s;
  ScriviTesto(s, "e\u0301a\u0301e\u0301");
  EXPECT_NE(s.At(1, 1).segni, 0);
  EXPECT_EQ(s.At(1, 1).segni, s.At(2, 1).segni);
  EXPECT_EQ(s.At(1, 1), s.At(3, 1));
}
