// The start-up check on the real program in a terminal emulator: a wrong
// start types the help and ends on the abort screen; a right one reaches
// the report.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "text/cp437.h"
#include "help/help_screen.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBlocco = '\xDB';

class AvvioNelTerminale : public ConsoleTest {
 protected:
  // The abort screen that the same start gives on the scripted console.
  Screen SchermataDiAbbandono(const std::vector<std::string>& riga) {
    riga_di_comando_.ImpostaIntera(riga);
    device.Tasti("\x1b");
    EXPECT_EQ(CodiceDiUscita(ControlloAmbiente), 1);
    return SchermoConsole();
  }

  // Esc ends the help: the abort screen with its reason, exactly as on the
  // scripted console, exit code 1 and the terminal as it was.
  static void EscAlMotivo(VtermRig& rig, std::string_view motivo, const Screen& abbandono) {
    rig.Invia("\x1b");
    ASSERT_TRUE(rig.AttendiTesto(motivo));
    ASSERT_TRUE(rig.FinitoPulito(1));
    EXPECT_TRUE(UgualeAlModello(rig.Fotografia(), LasciatoAllaShell(abbandono)));
  }

  CartellaTemporanea temporanea;
  const fs::path cartella = temporanea();

 private:
  RigaDiComando riga_di_comando_;
};

// The column of the typewriter's block on the help window's bottom row, 0
// when it is not there.
int ColonnaDelBlocco(const Schermata& s) {
  for (int x = 1; x <= 80; ++x)
    if (s.At(x, 24).car == static_cast<std::uint8_t>(kBlocco)) return x;
  return 0;
}

TEST_F(AvvioNelTerminale, ThreeArgumentsTypeTheHelpUntilEscShowsTheReason) {
  const Screen abbandono = SchermataDiAbbandono({"festiva4", "a", "b", "c"});

  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
  Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(25), "  " + std::string(RigaTasti));
  EXPECT_EQ(s.At(3, 25).primo_piano, 15);
  EXPECT_EQ(s.At(3, 25).sfondo, 0);
  EXPECT_EQ(s.At(1, 24).sfondo, 7);  // the help window: black on light grey
  EXPECT_EQ(s.At(1, 24).primo_piano, 0);
  const int prima = ColonnaDelBlocco(s);
  ASSERT_TRUE(rig.AttendiChe([&](const Schermata& f) { return ColonnaDelBlocco(f) > prima + 3; }))
      << "the block runs ahead of the text";

  EscAlMotivo(rig, "Motivo: Troppi parametri passati!", abbandono);
}

TEST_F(AvvioNelTerminale, ACopyUnderAnotherNameShowsTheNameReason) {
  const Screen abbandono = SchermataDiAbbandono({"festiva5"});
  const fs::path copia = cartella / "festiva5";
  fs::copy_file(FESTIVA_BINARY, copia);

  VtermRig rig;
  rig.Avvia(copia.string(), {}, {}, cartella.string());
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
  EscAlMotivo(rig, "Motivo: NOME PROGRAMMA CORROTTO!! \"FESTIVA4\"", abbandono);
}

TEST_F(AvvioNelTerminale, OneMonthArgumentPassesToTheReport) {
  std::ofstream(cartella / "DEFAULT.FST") << "Tebro. Morvalesi.   01/07/1972.\r\n";
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"7"}, {}, cartella.string());
  ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(2), std::string(24, ' ') + "F  E  S  T  I  V  A  N  T  I   4");
  EXPECT_NE(s.Riga(7).find("nate nel mese di Luglio"), std::string::npos);
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

// Stopped and continued while the help is typed: the whole screen comes
// back, and the typing goes on at its own pace rather than catching up on
// the time it stood still.
TEST(AiutoSospeso, AfterAStopTheScreenIsRedrawnAndTheTypingGoesOnAtItsPace) {
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
  rig.Segnale(SIGSTOP);
  ASSERT_TRUE(rig.AttendiFermo());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // what was written is through
  const Schermata fermo = rig.Fotografia();
  rig.Prepara("\r\n[1]+  Stopped                 festiva4 a b c\r\n$ fg\r\n");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  rig.Segnale(SIGCONT);
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return s.Riga(25) == "  " + std::string(RigaTasti); }));
  const Schermata ripreso = rig.Fotografia();
  for (int y = 1; y <= 5; ++y) EXPECT_EQ(ripreso.Riga(y), fermo.Riga(y)) << "frame row " << y;

  // The block's steps over the next 300 ms: one column per character, each
  // 10 to 30 ms; a new line starts again at column 1.
  int prima = ColonnaDelBlocco(ripreso), passo_massimo = 0;
  const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < fine) {
    const int colonna = ColonnaDelBlocco(rig.Fotografia());
    if (colonna > 0 && prima > 0) passo_massimo = std::max(passo_massimo, colonna < prima ? colonna - 1 : colonna - prima);
    if (colonna > 0) prima = colonna;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_LE(passo_massimo, 10) << "a burst of typing after the stop";

  rig.Invia("\x1b");
  EXPECT_TRUE(rig.FinitoPulito(1));
}

// The abort screen's two seconds are two seconds: SIGCONTs from elsewhere
// redraw it, but end none of its waits.
TEST(AiutoSospeso, StraySigcontsDoNotShortenTheAbortScreen) {
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
  rig.Invia("\x1b");
  ASSERT_TRUE(rig.AttendiTesto("Motivo: Troppi parametri passati!"));
  const auto inizio = std::chrono::steady_clock::now();
  for (int k = 0; k < 15; ++k) {
    rig.Segnale(SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(rig.FinitoPulito(1));
  const auto durata = std::chrono::steady_clock::now() - inizio;
  EXPECT_GE(durata, std::chrono::milliseconds(1900))
      << std::chrono::duration_cast<std::chrono::milliseconds>(durata).count() << " ms";
}

// Every row of the help window is drawn by the program, the rows that
// scroll in included: on a terminal that does not paint erased cells in the
// current background they would show the terminal's own colours.
TEST_F(AvvioNelTerminale, TheHelpWindowStaysLightGreyRowByRowAsItScrolls) {
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  const auto scorsa = [](const Schermata& s) {
    int righe_con_testo = 0;
    for (int y = 6; y <= 23; ++y) righe_con_testo += !s.Riga(y).empty();
    return righe_con_testo >= 4;
  };
  const auto grigia = [](const Schermata& s) {
    for (int y = 6; y <= 24; ++y)
      for (int x = 1; x <= 80; ++x)
        if (s.At(x, y).predefiniti || s.At(x, y).sfondo != 7) return false;
    return true;
  };
  ASSERT_TRUE(rig.AttendiChe(scorsa, std::chrono::seconds(30)));
  EXPECT_TRUE(rig.AttendiChe(grigia, std::chrono::seconds(2)));
  rig.Invia("\x1b");
  EXPECT_EQ(rig.AttendiFine().codice, 1);
}

// On a terminal of 20 rows the abort screen's reason, near the top, shows.
TEST_F(AvvioNelTerminale, OnAShortTerminalTheAbortScreenShowsItsReason) {
  const Screen abbandono = SchermataDiAbbandono({"festiva4", "a", "b", "c"});
  VtermRig rig(20, 80);
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return s.At(3, 20).car != ' '; }))
      << "the key line at the bottom while the help is typed";
  rig.Invia("\x1b");
  ASSERT_TRUE(rig.AttendiTesto("Motivo: Troppi parametri passati!"));
  ASSERT_EQ(rig.AttendiFine().codice, 1);
  const Schermata s = rig.Fotografia();
  EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(abbandono)));
  EXPECT_EQ(s.cursore_riga, 4);
}

// After a break in the help the shell's prompt has its row to itself, and
// so have the lines the shell writes after it: nothing of the key line
// below stays beside them.
TEST_F(AvvioNelTerminale, AfterCtrlCInTheHelpThePromptStandsOnARowOfItsOwn) {
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
  rig.Invia("\x03");
  const EsitoProcesso esito = rig.AttendiFine();
  ASSERT_TRUE(esito.finito);
  EXPECT_EQ(esito.codice, 255);
  const int riga = rig.Fotografia().cursore_riga;
  EXPECT_EQ(rig.Fotografia().cursore_colonna, 1);
  rig.Prepara("$ seq 1 5");
  Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(riga), "$ seq 1 5");
  for (int x = 10; x <= 80; ++x) EXPECT_TRUE(s.At(x, riga).predefiniti) << x;
  EXPECT_NE(s.Riga(riga - 1).find("^C"), std::string::npos);

  rig.Prepara("\r\n1\r\n2\r\n$ ");
  s = rig.Fotografia();
  const int ultima = s.cursore_riga;
  ASSERT_GE(ultima, 3);
  EXPECT_EQ(s.Riga(ultima - 2), "1");
  EXPECT_EQ(s.Riga(ultima - 1), "2");
  EXPECT_EQ(s.Riga(ultima), "$");
  for (int y = ultima - 2; y <= 25; ++y)
    for (int x = 3; x <= 80; ++x) EXPECT_TRUE(s.At(x, y).predefiniti) << "column " << x << " row " << y;
}

// A terminal closed during the help, under a session leader that passes no
// SIGHUP on: the program notices on its own, from the terminal's reads, and
// ends as a hang-up ends it (129 for the shell) at once, while it types and
// while the abort screen sounds.
TEST_F(AvvioNelTerminale, ATerminalClosedDuringTheHelpEndsTheProgramAtOnce) {
  for (const bool abbandono : {false, true}) {
    SCOPED_TRACE(abbandono ? "during the abort screen" : "while the help types");
    VtermRig rig;
    rig.LeaderSenzaSighup();
    rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"});
    ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return ColonnaDelBlocco(s) > 0; }));
    if (abbandono) {
      rig.Invia("\x1b");
      ASSERT_TRUE(rig.AttendiTesto(">>> PROGRAMMA INTERROTTO! <<<"));
    }
    const auto inizio = std::chrono::steady_clock::now();
    rig.ChiudiTerminale();
    const bool terminato = rig.AttendiTerminato(std::chrono::seconds(5));
    const auto durata = std::chrono::steady_clock::now() - inizio;
    ASSERT_TRUE(terminato) << "the help goes on for a terminal that is gone";
    EXPECT_LT(durata, std::chrono::milliseconds(100))
        << std::chrono::duration_cast<std::chrono::milliseconds>(durata).count() << " ms";
    const EsitoProcesso esito = rig.AttendiFine(std::chrono::seconds(5));
    ASSERT_TRUE(esito.finito);
    EXPECT_EQ(esito.segnale != 0 ? 128 + esito.segnale : esito.codice, 128 + SIGHUP);
  }
}

}  // namespace
