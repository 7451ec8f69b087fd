#include "console/presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "testing/vterm_rig.h"

namespace {

std::string Leggibile(std::string_view byte) {
  std::string out;
  for (const char c : byte) {
    if (c == '\x1b')
      out += "\\e";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\a')
      out += "\\a";
    else
      out += c;
  }
  return out;
}

// What a model tells the presenter of its changes, from now on.
struct Registro : RegistroModifiche {
  explicit Registro(Screen& s) { s.Osserva(this); }
};

// The start on a terminal of `righe` x `colonne` whose cursor was found at
// the start of its bottom row: the model's cursor on its own bottom row.
void TrovatoInBasso(Screen& s, Presenter& p, int righe, int colonne) {
  p.Dimensioni(righe, colonne);
  p.Colloca(righe);
  s.PosizionaCursore(1, Screen::kRighe);
}

void Scrivi(Screen& s, std::string_view testo) {
  for (const char c : testo) s.Scrivi(static_cast<std::uint8_t>(c));
}

void ScriviTesto(Screen& s, std::string_view utf8) {
  unicode::PerGrafema(utf8, [&](const unicode::Grafema& g) { s.ScriviGrafema(g); });
}

// The frame after a first one that drew a cleared screen, grey on black
// with the usual cursor at the top-left corner.
struct Fotogramma {
  const char* nome;
  std::function<void(Screen&)> modifica;
  std::string atteso;
  OpzioniTerminale opzioni{};
};

TEST(Presenter, EachChangeCostsTheBytesOfItsOwnSequences) {
  const std::string riga24 = "\x1b[0;30;47m" + std::string(80, ' ');
  const Fotogramma casi[] = {
      {"text where the cursor is not", [](Screen& s) { s.GotoXY(3, 2); Scrivi(s, "ab"); },
       "\x1b[?25l\x1b[2;3Hab\x1b[?25h"},
      {"nothing changed", [](Screen&) {}, ""},
      {"a cell changed and changed back", [](Screen& s) { Scrivi(s, "x\b \b"); }, ""},
      {"a new foreground only", [](Screen& s) { s.TextColor(14); Scrivi(s, "x"); },
       "\x1b[?25l\x1b[93mx\x1b[?25h"},
      {"a new background only", [](Screen& s) { s.TextBackground(1); Scrivi(s, "x"); },
       "\x1b[?25l\x1b[44mx\x1b[?25h"},
      {"blink on, then off with a reset", [](Screen& s) { s.TextColor(20); Scrivi(s, "x"); s.TextColor(7); Scrivi(s, "y"); },
       "\x1b[?25l\x1b[31;5mx\x1b[0;37;40my\x1b[?25h"},
      {"a short gap is drawn again", [](Screen& s) { Scrivi(s, "a"); s.GotoXY(4, 1); Scrivi(s, "b"); },
       "\x1b[?25la  b\x1b[?25h"},
      {"a long gap is a move forward", [](Screen& s) { Scrivi(s, "a"); s.GotoXY(6, 1); Scrivi(s, "b"); },
       "\x1b[?25la\x1b[4Cb\x1b[?25h"},
      {"the next row starts with a short move", [](Screen& s) { s.GotoXY(1, 7); Scrivi(s, "z"); },
       "\x1b[?25l\x1b[7Hz\x1b[?25h"},
      {"a block cursor", [](Screen& s) { s.AltezzaCursore(0, 7); }, "\x1b[1 q"},
      {"an underline cursor", [](Screen& s) { s.AltezzaCursore(7, 7); s.GotoXY(2, 2); }, "\x1b[3 q\x1b[2;2H"},
      {"the Linux console's block", [](Screen& s) { s.AltezzaCursore(0, 7); }, "\x1b[?6c", {true, true}},
      {"a cursor outside its cell is hidden and not moved",
       [](Screen& s) { s.AltezzaCursore(12, 12); s.GotoXY(40, 10); }, "\x1b[?25l"},
      {"a hidden cursor that moves sends nothing",
       [](Screen& s) { s.AltezzaCursore(12, 12); s.GotoXY(40, 10); s.GotoXY(41, 11); }, "\x1b[?25l"},
      {"bells", [](Screen& s) { Scrivi(s, "\a\a"); }, "\a\a"},
      {"a full-screen scroll: the new row drawn in its colours",
       [](Screen& s) { s.GotoXY(1, 25); s.TextBackground(1); Scrivi(s, "\n"); },
       "\x1b[?25l\x1b[0m\x1b[25H\n\x1b[0;37;44m" + std::string(80, ' ') + "\x1b[25H\x1b[?25h"},
      {"a window scroll: a region, and its new row drawn",
       [](Screen& s) {
         s.Window(1, 6, 80, 24);
         s.TextColor(0);
         s.TextBackground(7);
         s.GotoXY(1, 19);
         Scrivi(s, "\r\n");
       },
       "\x1b[?25l\x1b[0m\x1b[6;24r\x1b[24H\n\x1b[r\x1b[24H" + riga24 + "\x1b[24H\x1b[?25h"},
      {"a blinking cell on a terminal that does not blink", [](Screen& s) { s.TextColor(28); Scrivi(s, "x"); },
       "\x1b[?25l\x1b[91mx\x1b[?25h", {false, false}},
      {"a wide character is sent once for its two cells, the next cell placed after it",
       [](Screen& s) { ScriviTesto(s, "中x"); }, "\x1b[?25l中\x1b[1;3Hx\x1b[?25h"},
      {"marks after their character, the next cell placed after it",
       [](Screen& s) { ScriviTesto(s, "e\u0301\u0327z"); }, "\x1b[?25le\u0301\u0327\x1b[1;2Hz\x1b[?25h"},
      {"a character outside code page 437: the next cell placed after it, the cursor too",
       [](Screen& s) { ScriviTesto(s, "❤xy❤"); }, "\x1b[?25l❤\x1b[1;2Hxy❤\x1b[1;5H\x1b[?25h"},
      {"code page 437 glyphs follow one another with no move", [](Screen& s) { ScriviTesto(s, "é─☺▓x"); },
       "\x1b[?25lé─☺▓x\x1b[?25h"},
      {"what must not act is sent as \"?\"", [](Screen& s) { ScriviTesto(s, "\u202Ea\u009B"); },
       "\x1b[?25l?a?\x1b[?25h"},
  };
  for (const Fotogramma& c : casi) {
    SCOPED_TRACE(c.nome);
    Screen s;
    Registro r(s);
    Presenter p(c.opzioni);
    s.ClrScr();
    p.Quadro(s, r);
    c.modifica(s);
    EXPECT_EQ(Leggibile(p.Quadro(s, r)), Leggibile(c.atteso));
  }
}

// The terminal blanks the other half of a wide character written over, as
// the model does: the frame draws the blank half, then the new character.
TEST(Presenter, AHalfOfAWideCharacterWrittenOverIsDrawnWithTheBlankOtherHalf) {
  Screen s;
  Registro r(s);
  Presenter p;
  s.ClrScr();
  ScriviTesto(s, "中");
  p.Quadro(s, r);
  s.GotoXY(2, 1);
  ScriviTesto(s, "x");
  EXPECT_EQ(Leggibile(p.Quadro(s, r)), Leggibile("\x1b[?25l\x1b[H x\x1b[?25h"));
  // A terminal one column short of the second half shows a blank there.
  Presenter stretto;
  stretto.Dimensioni(25, 3);
  Screen t;
  Registro rt(t);
  t.ClrScr();
  t.GotoXY(3, 1);
  ScriviTesto(t, "中");
  const std::string quadro = stretto.Quadro(t, rt);
  EXPECT_EQ(quadro.find("中"), std::string::npos) << Leggibile(quadro);
  // On a terminal that does not blink, the off phase of a blinking wide
  // character is two blanks.
  Presenter fermo({false, false});
  Screen u;
  Registro ru(u);
  u.ClrScr();
  fermo.Quadro(u, ru);
  u.TextColor(28);
  ScriviTesto(u, "中");
  fermo.FaseLampeggio(false);
  EXPECT_EQ(Leggibile(fermo.Quadro(u, ru)), Leggibile("\x1b[?25l\x1b[91m  \x1b[?25h"));
}

TEST(Presenter, AClearIsSentInDefaultColoursThenEveryCellIsDrawn) {
  Screen s;
  Registro r(s);
  Presenter p;
  s.TextBackground(1);
  s.ClrScr();
  const std::string quadro = p.Quadro(s, r);
  std::string atteso = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;37;44m";
  for (int y = 1; y <= 25; ++y) atteso += std::string(y == 1 ? "" : "\x1b[" + std::to_string(y) + "H") + std::string(80, ' ');
  atteso += "\x1b[0 q\x1b[H\x1b[?25h";  // the shape is not known yet
  EXPECT_EQ(Leggibile(quadro), Leggibile(atteso));
}

TEST(Presenter, BeforeTheFirstClearOnlyTheCellsWrittenAreDrawnEachInItsColours) {
  Screen s;
  Registro r(s);
  Presenter p;
  p.Colloca(25);
  s.PosizionaCursore(3, 25);
  Scrivi(s, "a b");
  // The blank between the words is the program's: it takes its colours,
  // while the shell's text before the cursor stays.
  EXPECT_EQ(Leggibile(p.Quadro(s, r)), Leggibile("\x1b[?25l\x1b[25;3H\x1b[0;37;40ma b\x1b[0 q\x1b[?25h"));
}

// Once the screen is the program's, everything from the cursor on is
// cleared for the shell; before its first clear only the rest of the row,
// since the rows below are the terminal's.
TEST(Presenter, TheRestoreLeavesTheCursorAtTheModelsAndClearsWhatFollowsIt) {
  {
    Screen s;
    Registro r(s);
    Presenter p;
    s.ClrScr();
    s.GotoXY(1, 4);
    p.Quadro(s, r);
    EXPECT_EQ(Leggibile(std::string(p.Ripristino())), Leggibile("\x1b[0m\x1b[0 q\x1b[?25h\x1b[4H\x1b[J"));
  }
  {
    Screen s;
    Registro r(s);
    Presenter p;
    s.GotoXY(1, 4);
    p.Quadro(s, r);
    const std::string ripristino(p.Ripristino());
    EXPECT_TRUE(ripristino.ends_with("\x1b[K")) << Leggibile(ripristino);
  }
}

// A scroll before the first clear moves the shell's text up with the
// program's, from the terminal's top row down (here the screen stands on
// rows 6 to 30 of 30); the row that comes in is blanked by the terminal in
// its default colours and then painted in the program's.
TEST(Presenter, BeforeTheFirstClearARowScrolledInIsPaintedInItsOwnColours) {
  Screen s;
  Registro r(s);
  Presenter p;
  TrovatoInBasso(s, p, 30, 80);
  s.TextBackground(1);
  Scrivi(s, "ab");
  p.Quadro(s, r);
  Scrivi(s, "\r\n");
  EXPECT_EQ(Leggibile(p.Quadro(s, r)),
            Leggibile("\x1b[?25l\x1b[0m\x1b[30H\n\x1b[0;37;44m" + std::string(80, ' ') + "\x1b[30H\x1b[?25h"));
}

// On a terminal shorter than the screen the bottom rows are shown (they
// hold the pause prompt) as long as the cursor is among them: on the first
// of them too.
TEST(Presenter, OnAShortTerminalACursorOnTheFirstRowShownKeepsTheBottomRowsInView) {
  for (int righe = 13; righe <= 24; ++righe) {
    SCOPED_TRACE(testing::Message() << righe << " rows");
    Screen s;
    Registro r(s);
    Presenter p;
    p.Dimensioni(righe, 80);
    s.ClrScr();
    s.GotoXY(1, 25);
    Scrivi(s, "ultima");
    const int prima_mostrata = 25 - righe + 1;
    s.GotoXY(1, static_cast<std::uint8_t>(prima_mostrata));
    TerminaleInMemoria t(righe, 80);
    t.Alimenta(p.Quadro(s, r));
    EXPECT_EQ(p.Scarto(), righe - 25);
    EXPECT_EQ(t.Fotografia().cursore_riga, 1);
    EXPECT_EQ(t.Fotografia().Riga(righe), "ultima");
  }
}

TEST(Presenter, BeforeTheFirstClearWhatANarrowWindowScrollsAwayLeavesTheTerminal) {
  // A window one column wide: the box character scrolls away from row 10,
  // and the untouched blank from row 11 takes its place.
  Screen s;
  Registro r(s);
  Presenter p;
  TerminaleInMemoria t(25, 80);
  s.Window(20, 10, 20, 12);
  Scrivi(s, "\xB6\n");
  t.Alimenta(p.Quadro(s, r));
  Scrivi(s, "\r\n");
  t.Alimenta(p.Quadro(s, r));
  EXPECT_TRUE(UgualeAlModello(t.Fotografia(), s, p.Scarto()));
}

TEST(Presenter, AResizeBeforeTheFirstFrameKeepsTheScreenOnTheTerminal) {
  // The cursor was found on the bottom row of 40; the terminal is 14 rows
  // high when the first frame, a scroll of the whole screen, is sent.
  Screen s;
  Registro r(s);
  Presenter p;
  TrovatoInBasso(s, p, 40, 120);
  p.Dimensioni(14, 99);
  Scrivi(s, "ultima riga\r\n");
  TerminaleInMemoria t(14, 99);
  t.Alimenta(p.Quadro(s, r));
  EXPECT_EQ(p.Scarto(), 14 - 25);
  EXPECT_TRUE(UgualeAlModello(t.Fotografia(), s, p.Scarto()));
}

TEST(Presenter, AShortTerminalShowsTheRowsThatHoldTheCursor) {
  struct Caso {
    int righe;
    int riga_cursore;
    int scarto;
  };
  const Caso casi[] = {{20, 25, -5}, {20, 4, 0}, {20, 12, -5}, {10, 12, -2}, {25, 3, 0}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.righe << " rows, cursor on row " << c.riga_cursore);
    Screen s;
    Registro r(s);
    Presenter p;
    p.Dimensioni(c.righe, 80);
    s.ClrScr();
    s.GotoXY(1, static_cast<std::uint8_t>(c.riga_cursore));
    TerminaleInMemoria t(c.righe, 80);
    t.Alimenta(p.Quadro(s, r));
    EXPECT_EQ(p.Scarto(), c.scarto);
    EXPECT_EQ(t.Fotografia().cursore_riga, c.riga_cursore + c.scarto);
  }
}

TEST(Presenter, ATerminalThatDoesNotBlinkShowsTheBlinkingCellsByPhase) {
  Screen s;
  Registro r(s);
  Presenter p({false, false});
  s.ClrScr();
  s.TextColor(15 + 16);
  Scrivi(s, "Oggi");
  TerminaleInMemoria t(25, 80);
  t.Alimenta(p.Quadro(s, r));
  EXPECT_TRUE(p.HaLampeggianti());
  EXPECT_EQ(t.Fotografia().Riga(1), "Oggi");
  EXPECT_FALSE(t.Fotografia().At(1, 1).lampeggio) << "no blink attribute sent";
  p.FaseLampeggio(false);
  t.Alimenta(p.Quadro(s, r));
  EXPECT_EQ(t.Fotografia().Riga(1), "");
  EXPECT_EQ(t.Fotografia().At(1, 1).sfondo, 0);
  p.FaseLampeggio(true);
  t.Alimenta(p.Quadro(s, r));
  EXPECT_EQ(t.Fotografia().Riga(1), "Oggi");
}

// Random model operations, a frame now and then, through libvterm: the
// terminal must show exactly the model after every frame, on terminals of
// several sizes.
TEST(Presenter, RandomOperationsShowExactlyTheModelInATerminalEmulator) {
  struct Misura {
    int righe, colonne;
  };
  const Misura misure[] = {{25, 80}, {30, 100}, {20, 70}};
  for (std::uint32_t seme = 1; seme <= 12; ++seme) {
    const Misura m = misure[seme % 3];
    SCOPED_TRACE(testing::Message() << "seed " << seme << ", " << m.righe << " x " << m.colonne);
    std::mt19937 caso(seme);
    const auto fino = [&](int n) { return static_cast<int>(caso() % static_cast<std::uint32_t>(n)); };
    Screen s;
    Registro r(s);
    Presenter p;
    p.Dimensioni(m.righe, m.colonne);
    TerminaleInMemoria t(m.righe, m.colonne);
    if (seme % 2 == 0) s.ClrScr();
    for (int quadro = 0; quadro < 150; ++quadro) {
      for (int k = fino(25); k >= 0; --k) {
        switch (fino(12)) {
          case 0: {
            const int x1 = 1 + fino(80), y1 = 1 + fino(25);
            s.Window(static_cast<std::uint8_t>(x1), static_cast<std::uint8_t>(y1),
                     static_cast<std::uint8_t>(x1 + fino(81 - x1)), static_cast<std::uint8_t>(y1 + fino(26 - y1)));
            break;
          }
          case 1:
            if (fino(8) == 0) s.ClrScr();
            break;
          case 2: s.ClrEol(); break;
          case 3: s.GotoXY(static_cast<std::uint8_t>(1 + fino(80)), static_cast<std::uint8_t>(1 + fino(25))); break;
          case 4: s.TextColor(static_cast<std::uint8_t>(fino(32))); break;
          case 5: s.TextBackground(static_cast<std::uint8_t>(fino(8))); break;
          case 6: s.AltezzaCursore(static_cast<std::uint16_t>(fino(14)), static_cast<std::uint16_t>(fino(14))); break;
          case 7: s.Scrivi(static_cast<std::uint8_t>("\r\n\b\a"[fino(4)])); break;
          case 8: s.Window(1, static_cast<std::uint8_t>(1 + fino(10)), 80, static_cast<std::uint8_t>(15 + fino(11))); break;
          default:
            for (int n = fino(90); n >= 0; --n) s.Scrivi(static_cast<std::uint8_t>(fino(256)));
        }
      }
      t.Alimenta(p.Quadro(s, r));
      const Schermata vista = t.Fotografia();
      ASSERT_TRUE(UgualeAlModello(vista, s, p.Scarto())) << "after frame " << quadro;
      const FormaCursore f = s.Forma();
      if (f.Visibile() && s.CursoreColonna() <= m.colonne) {
        const int riga = s.CursoreRiga() + p.Scarto();
        if (riga >= 1 && riga <= m.righe) {
          ASSERT_EQ(vista.cursore_riga, riga) << "after frame " << quadro;
          ASSERT_EQ(vista.cursore_colonna, s.CursoreColonna()) << "after frame " << quadro;
        }
      }
    }
  }
}

}  // namespace
