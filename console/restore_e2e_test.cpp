// Job control and signals on the console demonstration in a real terminal
// emulator: a stop hands the terminal back as it was found, a continuation
// takes it again and draws the whole screen, and every signal that kills
// restores the terminal first.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "console/crt.h"
#include "testing/console_demo_draw.h"
#include "testing/console_fixture.h"
#include "testing/vterm_rig.h"

namespace {

// libvterm's cursor shapes.
constexpr int kBlocco = 1;
constexpr int kSottolineato = 2;

// What a job-control shell writes while its job is stopped, scrolling the
// program's screen up.
constexpr std::string_view kShellDuranteLoStop = "\r\n[1]+  Stopped                 console_demo\r\n$ fg\r\n";

class Sospensione : public ConsoleTest {
 protected:
  // The demonstration on the terminal, waiting for its key, drawn by the
  // same code on a scripted device for the model.
  Screen AvviaDimostrazione(VtermRig& rig) {
    DisegnaDimostrazione();
    const Screen modello = SchermoConsole();
    rig.Avvia(FESTIVA_DEMO);
    EXPECT_TRUE(rig.AttendiModello(modello));
    return modello;
  }

  // Continued, the program takes the terminal again and draws everything:
  // the model exactly, the cursor as it was; a key then ends it as usual.
  static void RiprendeComePrima(VtermRig& rig, const Screen& modello, const termios& grezzo) {
    rig.Prepara(kShellDuranteLoStop);
    ASSERT_FALSE(UgualeAlModello(rig.Fotografia(), modello));
    rig.Segnale(SIGCONT);
    ASSERT_TRUE(rig.AttendiFermo(false));
    EXPECT_TRUE(rig.AttendiModello(modello));
    EXPECT_TRUE(StessiTermios(grezzo, rig.TermiosAttuali())) << "raw mode again";
    const Schermata s = rig.Fotografia();
    EXPECT_EQ(s.cursore_riga, 25);
    EXPECT_EQ(s.cursore_colonna, 17);
    EXPECT_TRUE(s.cursore_visibile);
    EXPECT_EQ(s.forma_cursore, kSottolineato);
    rig.Invia("x");
    EXPECT_TRUE(rig.FinitoPulito(0));
  }
};

TEST_F(Sospensione, CtrlZStopsWithTheTerminalAsFoundAndTheContinuationRedrawsEverything) {
  VtermRig rig;
  const Screen modello = AvviaDimostrazione(rig);
  const termios grezzo = rig.TermiosAttuali();
  ASSERT_FALSE(StessiTermios(grezzo, rig.TermiosIniziali()));

  rig.Invia("\x1a");
  ASSERT_TRUE(rig.AttendiFermo()) << "Ctrl-Z is no key: it stops the program";
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  // The cursor was a visible underline: the terminal's own block tells that
  // the restore has come through.
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return s.forma_cursore == kBlocco; }))
      << "the terminal's own cursor";
  const Schermata fermo = rig.Fotografia();
  EXPECT_TRUE(fermo.cursore_visibile);
  EXPECT_EQ(fermo.cursore_riga, 25);
  EXPECT_EQ(fermo.cursore_colonna, 17);
  // The shell prints its lines in its own colours.
  rig.Prepara("$");
  EXPECT_TRUE(rig.Fotografia().At(17, 25).predefiniti);

  RiprendeComePrima(rig, modello, grezzo);
}

TEST_F(Sospensione, SigtstpFromElsewhereStopsAsCtrlZDoes) {
  VtermRig rig;
  const Screen modello = AvviaDimostrazione(rig);
  const termios grezzo = rig.TermiosAttuali();
  rig.Segnale(SIGTSTP);
  ASSERT_TRUE(rig.AttendiFermo());
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  ASSERT_TRUE(rig.AttendiChe([](const Schermata& s) { return s.forma_cursore == kBlocco && s.cursore_visibile; }));
  RiprendeComePrima(rig, modello, grezzo);
}

TEST_F(Sospensione, AfterSigstopTheContinuationRedrawsEverythingInRawMode) {
  VtermRig rig;
  const Screen modello = AvviaDimostrazione(rig);
  const termios grezzo = rig.TermiosAttuali();
  rig.Segnale(SIGSTOP);
  ASSERT_TRUE(rig.AttendiFermo());
  // A shell that takes the terminal back sets its own modes.
  termios shell = rig.TermiosIniziali();
  ASSERT_EQ(tcsetattr(rig.Slave(), TCSANOW, &shell), 0);
  RiprendeComePrima(rig, modello, grezzo);
}

// A key that comes as the program is continued is a key: raw mode is taken
// again without dropping what arrived, and the screen is drawn at once.
TEST(Continuazione, AKeyThatComesWithTheContinuationIsReadAndAResizeAfterItRedrawn) {
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO, {"tasti"});
  ASSERT_TRUE(rig.AttendiTesto("Tasti:"));
  rig.Segnale(SIGSTOP);
  ASSERT_TRUE(rig.AttendiFermo());
  rig.Invia("a");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // in the terminal's queue, unread
  rig.Segnale(SIGCONT);
  EXPECT_TRUE(rig.AttendiTesto("Tasti: 97")) << "the key typed as the program went on";
  ASSERT_TRUE(rig.Ridimensiona(30, 100));
  EXPECT_TRUE(rig.AttendiTesto("Tasti: 97"));
  EXPECT_TRUE(NienteFuoriDalloSchermo(rig.Fotografia())) << "the resize redrawn";
  rig.Invia("q");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

// Ctrl-Z typed three times while the program was busy comes in one read:
// one stop, as the terminal's own Ctrl-Z would make, and one `fg` brings
// the program back.
TEST_F(Sospensione, ABurstOfCtrlZIsOneStop) {
  VtermRig rig;
  const Screen modello = AvviaDimostrazione(rig);
  rig.Invia("\x1a\x1a\x1a");
  ASSERT_TRUE(rig.AttendiFermo());
  rig.Segnale(SIGCONT);
  ASSERT_TRUE(rig.AttendiFermo(false));
  EXPECT_TRUE(rig.AttendiModello(modello));
  EXPECT_FALSE(rig.AttendiFermo(true, std::chrono::milliseconds(500))) << "stopped again";
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

// The program's own watch of long work is SIGRTMIN: sent from elsewhere it
// does nothing.
TEST_F(Sospensione, SigrtminFromElsewhereDoesNothing) {
  VtermRig rig;
  const Screen modello = AvviaDimostrazione(rig);
  for (int k = 0; k < 3; ++k) rig.Segnale(SIGRTMIN);
  EXPECT_FALSE(rig.AttendiFine(std::chrono::milliseconds(300)).finito);
  EXPECT_TRUE(UgualeAlModello(rig.Fotografia(), modello));
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

// Every signal whose default action ends the process: the terminal as it
// was found, a visible cursor of the terminal's own shape, the last screen
// kept, and the process dead of that very signal.
class SegnaleFatale : public ::testing::TestWithParam<int> {};

TEST_P(SegnaleFatale, RestoresTheTerminalThenDiesOfIt) {
  const int segnale = GetParam();
  Screen modello;
  {
    ScriptedDevice device;
    AvviaConsole(device);
    DisegnaDimostrazione();
    modello = SchermoConsole();
  }
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO);
  ASSERT_TRUE(rig.AttendiModello(modello));
  rig.Segnale(segnale);
  ASSERT_TRUE(rig.UccisoPulito(segnale));
  const Schermata s = rig.Fotografia();
  EXPECT_TRUE(s.cursore_visibile);
  EXPECT_EQ(s.forma_cursore, kBlocco);
  EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(modello)));
  rig.Prepara("$");
  EXPECT_TRUE(rig.Fotografia().At(17, 25).predefiniti) << "the shell writes in its own colours";
}

INSTANTIATE_TEST_SUITE_P(OgniSegnale, SegnaleFatale,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                                           SIGRTMIN + 1, SIGRTMIN + 16, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const char* nome = sigabbrev_np(info.param);
                           return nome != nullptr ? std::string(nome) : "RT" + std::to_string(info.param);
                         });

}  // namespace
