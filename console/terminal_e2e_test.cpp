// The console demonstration in a real terminal emulator: what the terminal
// shows must be exactly the model's cells, and every end must leave the
// terminal as it was found.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "text/cp437.h"
#include "console/crt.h"
#include "testing/console_demo_draw.h"
#include "testing/console_fixture.h"
#include "testing/vterm_rig.h"

namespace {

// libvterm's cursor shapes.
constexpr int kBlocco = 1;
constexpr int kSottolineato = 2;

// The model is drawn by the same code on a scripted device.
class Terminale : public ConsoleTest {
 protected:
  Screen Dimostrazione() {
    DisegnaDimostrazione();
    return SchermoConsole();
  }

  // The demonstration on the terminal, waiting for its key.
  void AvviaDimostrazione(VtermRig& rig, const Screen& modello) {
    rig.Avvia(FESTIVA_DEMO);
    ASSERT_TRUE(rig.AttendiModello(modello));
  }
};

// After the program's end the shell writes its prompt where the cursor is:
// it must land there in the terminal's own colours.
void ScriveLaShell(VtermRig& rig, int colonna, int riga) {
  rig.Prepara("$");
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.At(colonna, riga).car, '$');
  EXPECT_TRUE(s.At(colonna, riga).predefiniti);
  EXPECT_FALSE(s.At(colonna, riga).lampeggio);
}

TEST_F(Terminale, ShowsTheModelCellByCellAndRestoresTheTerminalAtTheEnd) {
  const Screen modello = Dimostrazione();
  VtermRig rig;
  AvviaDimostrazione(rig, modello);
  Schermata s = rig.Fotografia();
  EXPECT_EQ(s.cursore_riga, 25);
  EXPECT_EQ(s.cursore_colonna, 17);
  EXPECT_TRUE(s.cursore_visibile);
  EXPECT_EQ(s.forma_cursore, kSottolineato);
  EXPECT_EQ(s.campanelli, 1);

  rig.Invia("x");
  ASSERT_TRUE(rig.FinitoPulito(0));
  s = rig.Fotografia();
  EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(modello))) << "the last screen stays";
  EXPECT_EQ(s.cursore_riga, 25);
  EXPECT_EQ(s.cursore_colonna, 17);
  EXPECT_TRUE(s.cursore_visibile);
  EXPECT_EQ(s.forma_cursore, kBlocco) << "the terminal's default cursor";
  ScriveLaShell(rig, 17, 25);
}

TEST_F(Terminale, CtrlCWhileAKeyIsAwaitedEndsWith255) {
  const Screen prima = Dimostrazione();
  device.Tasti("\x03");
  ASSERT_EQ(CodiceDiUscita([] { ReadKey(); }), 255);
  const Screen dopo = SchermoConsole();  // "^C", a line end and the scroll it makes

  VtermRig rig;
  AvviaDimostrazione(rig, prima);
  rig.Invia("\x03");
  ASSERT_TRUE(rig.FinitoPulito(255));
  EXPECT_TRUE(UgualeAlModello(rig.Fotografia(), LasciatoAllaShell(dopo)));
}

TEST_F(Terminale, KilledBySigtermItRestoresTheTerminalAndDiesOfTheSignal) {
  const Screen modello = Dimostrazione();
  VtermRig rig;
  AvviaDimostrazione(rig, modello);
  rig.Segnale(SIGTERM);
  ASSERT_TRUE(rig.UccisoPulito(SIGTERM));
  const Schermata s = rig.Fotografia();
  EXPECT_TRUE(s.cursore_visibile);
  EXPECT_EQ(s.forma_cursore, kBlocco);
  EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(modello)));
  ScriveLaShell(rig, 17, 25);
}

// Text written before the program has cleared its screen appears at the
// terminal's cursor, and the shell's text stays or scrolls up with it.
TEST(TerminaleSenzaSchermo, TextBeforeAScreenAppearsAtTheCursor) {
  struct Caso {
    int righe;        // of the terminal
    int shell;        // lines the shell wrote before
    std::string prompt;  // left on the cursor's row
    int scritte;      // lines the program writes
  };
  const Caso casi[] = {
      {25, 4, "", 2},     // in the middle of the screen
      {25, 1, "$ ", 2},   // after a prompt on the same row
      {25, 24, "", 3},    // at the bottom: the shell's text goes up
      {25, 20, "", 8},    // runs past the bottom
      {30, 29, "", 3},    // a taller terminal, cursor below row 25
      {20, 19, "", 3},    // a shorter one
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.righe << " rows, " << c.shell << " shell lines, " << c.scritte << " written");
    VtermRig rig(c.righe, 80);
    std::string shell;
    for (int k = 1; k <= c.shell; ++k) shell += "shell " + std::to_string(k) + "\r\n";
    rig.Prepara(shell + c.prompt);
    rig.Avvia(FESTIVA_DEMO, {"righe", std::to_string(c.scritte)});
    ASSERT_TRUE(rig.FinitoPulito(0));

    const int riga_cursore = c.shell + 1;
    const int salita = std::max(0, riga_cursore + c.scritte - c.righe);
    const Schermata s = rig.Fotografia();
    for (int y = 1; y <= c.righe; ++y) {
      const int k = y + salita;  // the line that was on row k is now on row y
      std::string atteso;
      if (k <= c.shell) atteso = "shell " + std::to_string(k);
      const int j = k - riga_cursore + 1;
      if (j == 1) atteso = c.prompt;
      if (j >= 1 && j <= c.scritte) atteso += "Riga " + std::to_string(j);
      EXPECT_EQ(s.Riga(y), atteso) << "row " << y;
      if (j >= 1 && j <= c.scritte) {
        const CellaTerminale& cella = s.At(static_cast<int>(c.prompt.size()) + 1, y);
        EXPECT_FALSE(cella.predefiniti) << "the program's own colours, row " << y;
        EXPECT_EQ(cella.primo_piano, 7);
        EXPECT_EQ(cella.sfondo, 0);
      }
    }
    EXPECT_EQ(s.cursore_riga, std::min(riga_cursore + c.scritte, c.righe));
    EXPECT_EQ(s.cursore_colonna, 1);
  }
}

TEST_F(Terminale, OnceClearedNothingElseIsVisibleOnALargerTerminal) {
  const Screen modello = Dimostrazione();
  VtermRig rig(30, 100);
  std::string pieno;
  for (int y = 1; y <= 30; ++y) pieno += std::string(100, 'x') + (y < 30 ? "\r\n" : "");
  rig.Prepara(pieno);
  AvviaDimostrazione(rig, modello);
  EXPECT_TRUE(NienteFuoriDalloSchermo(rig.Fotografia()));
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

TEST_F(Terminale, AResizeRedrawsWhatFits) {
  const Screen modello = Dimostrazione();
  VtermRig rig;
  AvviaDimostrazione(rig, modello);
  // Shorter and narrower: the bottom rows, the left columns.
  ASSERT_TRUE(rig.Ridimensiona(20, 70));
  EXPECT_TRUE(rig.AttendiModello(modello, -5));
  EXPECT_EQ(rig.Fotografia().cursore_riga, 20);
  ASSERT_TRUE(rig.Ridimensiona(30, 100));
  EXPECT_TRUE(rig.AttendiModello(modello));
  EXPECT_TRUE(NienteFuoriDalloSchermo(rig.Fotografia()));
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

TEST(TerminaleTasti, KeysArriveAsPcCodesThroughTheTerminal) {
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO, {"tasti"});
  ASSERT_TRUE(rig.AttendiTesto("Tasti:"));
  rig.Invia("\x1b[A");  // Up
  rig.Invia("\r");      // Enter, not turned into a line feed
  rig.Invia("\x1bOP");  // F1
  rig.Invia("\x1b");    // a lone Esc, told apart by the time that follows
  ASSERT_TRUE(rig.AttendiTesto("Tasti: 0 72 13 0 59 27"));
  rig.Invia("\xc3\xa0\x7f");  // a grave, Backspace
  ASSERT_TRUE(rig.AttendiTesto("Tasti: 0 72 13 0 59 27 133 8"));
  rig.Invia("q");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

// alacritty and kitty show no blink attribute: there the program blinks the
// blinking cells itself while it waits for a key.
TEST_F(Terminale, OnATerminalThatDoesNotBlinkTheBlinkingCellsBlinkAllTheSame) {
  Dimostrazione();
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO, {}, {"TERM=xterm-kitty"});
  // Row 11: "giallo" and "bianco su rosso" blink, "azzurro" does not.
  const auto spento = [](const Schermata& s) {
    return s.Riga(11).find("giallo") == std::string::npos && s.Riga(11).find("azzurro") != std::string::npos;
  };
  const auto acceso = [](const Schermata& s) { return s.Riga(11).find("giallo bianco su rosso") != std::string::npos; };
  ASSERT_TRUE(rig.AttendiChe(acceso));
  ASSERT_TRUE(rig.AttendiChe(spento));
  Schermata s = rig.Fotografia();
  EXPECT_EQ(s.At(20, 11).sfondo, 4) << "off, a blinking cell shows its background";
  ASSERT_TRUE(rig.AttendiChe(acceso));
  ASSERT_TRUE(rig.AttendiChe(spento));
  rig.Invia("x");
  ASSERT_EQ(rig.AttendiFine().codice, 0);
  s = rig.Fotografia();
  EXPECT_TRUE(acceso(s)) << "the last screen shows the characters";
  for (const CellaTerminale& c : s.celle) ASSERT_FALSE(c.lampeggio);
}

// A terminal that does not say where its cursor is: the text goes on the
// bottom row, as a shell that has run a while leaves its cursor there.
TEST(TerminaleSenzaSchermo, WithoutTheCursorsAnswerTextStartsOnTheBottomRow) {
  VtermRig rig;
  rig.SenzaRisposte();
  rig.Prepara("shell 1\r\nshell 2\r\n$ ");
  rig.Avvia(FESTIVA_DEMO, {"righe", "2"});
  ASSERT_TRUE(rig.FinitoPulito(0));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(23), "Riga 1");
  EXPECT_EQ(s.Riga(24), "Riga 2");
  EXPECT_EQ(s.Riga(1), "$") << "the shell's text went up with the program's";
}

}  // namespace
