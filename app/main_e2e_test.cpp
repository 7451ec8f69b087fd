// The program as a process in a real terminal emulator: Ctrl-C ends it
// within half a second whatever it is doing (reading a huge or endless file,
// waiting for a named pipe to open), and a closed standard input is an
// input at its end, never the data file.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/report_run.h"
#include "console/system_date.h"
#include "testing/child_process.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTitolo = "F  E  S  T  I  V  A  N  T  I   4";

bool MostraCtrlC(const Schermata& s) {
  for (int y = 1; y <= s.righe; ++y)
    if (s.Riga(y).find("^C") != std::string::npos) return true;
  return false;
}

// Ctrl-C now: the program must be gone within half a second, with "^C" on
// its screen, exit code 255 and the terminal as it was found.
void CtrlCFinisceSubito(VtermRig& rig) {
  const auto inizio = std::chrono::steady_clock::now();
  rig.Invia("\x03");
  const EsitoProcesso esito = rig.AttendiFine(5s);
  const auto durata = std::chrono::steady_clock::now() - inizio;
  ASSERT_TRUE(esito.finito) << "Ctrl-C went unnoticed";
  EXPECT_EQ(esito.codice, 255);
  EXPECT_LT(durata, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(durata).count() << " ms";
  EXPECT_TRUE(MostraCtrlC(rig.Fotografia()));
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
}

// Raw mode is on once the console has started; the program then gets on
// with its work.
void AttendiAvvio(VtermRig& rig) {
  const auto fine = std::chrono::steady_clock::now() + 10s;
  while (StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()) && std::chrono::steady_clock::now() < fine)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(300ms);
}

class Interruzione : public ::testing::Test {
 protected:
  CartellaTemporanea temporanea;
  const std::string cartella = temporanea().string();
};

TEST_F(Interruzione, CtrlCEndsTheReadOfAHugeOrEndlessFileAtOnce) {
  // One endless line of zero bytes, read buffer after buffer.
  const std::string grande = (temporanea() / "GRANDE.FST").string();
  {
    std::ofstream(grande).close();
    std::filesystem::resize_file(grande, std::uintmax_t{64} << 30);  // sparse: 64 GiB of nothing on disk
  }
  for (const std::string& file : {grande, std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {file, "4"}, {}, cartella);
    ASSERT_TRUE(rig.AttendiTesto(kTitolo)) << "the frame comes before the read";
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(rig.AttendiFine(0ms).finito);
    CtrlCFinisceSubito(rig);
  }
}

TEST_F(Interruzione, CtrlZDuringAnEndlessReadStopsAndTheContinuationRedrawsAtOnce) {
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"/dev/zero", "4"}, {}, cartella);
  ASSERT_TRUE(rig.AttendiTesto(kTitolo));
  std::this_thread::sleep_for(200ms);  // the rest of the frame, then the read
  const Schermata prima = rig.Fotografia();
  rig.Invia("\x1a");
  ASSERT_TRUE(rig.AttendiFermo());
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  rig.Prepara("\r\n[1]+  Stopped                 festiva4 /dev/zero 4\r\n$ fg\r\n");
  rig.Segnale(SIGCONT);
  ASSERT_TRUE(rig.AttendiChe([&](const Schermata& s) {
    for (int y = 1; y <= 25; ++y)
      if (s.Riga(y) != prima.Riga(y)) return false;
    return true;
  })) << "the frame drawn again while the read goes on";
  CtrlCFinisceSubito(rig);
}

// The help's last waits read no key, but a break is no key: Ctrl-C ends the
// one-second wait after the text and the two seconds of the abort screen at
// once, as it ends every other moment.
TEST_F(Interruzione, CtrlCEndsTheHelpsClosingWaitAndTheAbortScreenAtOnce) {
  const struct {
    const char* nome;
    std::string_view atteso;  // shown just before the wait that Ctrl-C breaks
  } casi[] = {
      {"the wait after the text", ">>> Ulteriori Informazioni Nel File"},
      {"the abort screen", "Troppi parametri passati!"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.nome);
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"a", "b", "c"}, {}, cartella);
    ASSERT_TRUE(rig.AttendiTesto(kTitolo));
    rig.Invia(" ");  // fast typing: the text is over in a moment
    ASSERT_TRUE(rig.AttendiTesto(caso.atteso));
    CtrlCFinisceSubito(rig);
  }
}

// Whether the process has SIGINT caught: /proc's SigCgt, after its exec.
bool SigintPreso(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string nome;
  if (!std::getline(comm, nome) || nome != "festiva4") return false;
  std::ifstream stato("/proc/" + std::to_string(pid) + "/status");
  for (std::string riga; std::getline(stato, riga);)
    if (riga.rfind("SigCgt:", 0) == 0) return (std::stoull(riga.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  return false;
}

// Ctrl-C in the program's first instant, before raw mode is on: the
// terminal makes it SIGINT, and it is the program's break all the same. The
// program is caught there (SIGINT already handled, the terminal still as
// found) and stopped; the Ctrl-C comes while it is stopped.
TEST_F(Interruzione, CtrlCBeforeRawModeIsTheBreak) {
  bool preso = false;
  for (int prova = 0; prova < 100 && !preso; ++prova) {
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"/dev/zero", "4"}, {}, cartella);
    const auto fine = std::chrono::steady_clock::now() + 5s;
    while (!SigintPreso(rig.Pid()) && std::chrono::steady_clock::now() < fine) {
    }
    rig.Segnale(SIGSTOP);
    ASSERT_TRUE(rig.AttendiFermo());
    preso = StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali());
    if (preso) {
      rig.Invia("\x03");
      std::this_thread::sleep_for(50ms);  // SIGINT is pending
    }
    rig.Segnale(SIGCONT);
    if (!preso) {
      rig.Invia("\x03");  // too late for this trial: raw mode is on
      EXPECT_TRUE(rig.FinitoPulito(255));
      continue;
    }
    const EsitoProcesso esito = rig.AttendiFine(5s);
    ASSERT_TRUE(esito.finito) << "the early Ctrl-C went unnoticed";
    EXPECT_EQ(esito.codice, 255);
    EXPECT_EQ(esito.segnale, 0);
    EXPECT_TRUE(MostraCtrlC(rig.Fotografia()));
    EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  }
  EXPECT_TRUE(preso) << "the program was never caught before raw mode";
}

// A named pipe opens only when something opens it for writing, and a read
// waits for what the writer sends: Ctrl-C must still end either wait, also
// where no signal can be queued (RLIMIT_SIGPENDING 0), so that no timer can
// be made to break a blocked call off.
TEST_F(Interruzione, CtrlCEndsTheWaitsOfANamedPipe) {
  const std::string tubo = (temporanea() / "TUBO.FST").string();
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  for (const bool senza_coda : {false, true}) {
    SCOPED_TRACE(senza_coda ? "RLIMIT_SIGPENDING 0" : "no limit");
    const auto avvia = [&](VtermRig& rig) {
      if (senza_coda) rig.Limite(RLIMIT_SIGPENDING, 0);
      rig.Avvia(FESTIVA_BINARY, {tubo, "4"}, {}, cartella);
    };
    {
      SCOPED_TRACE("the open waits for a writer");
      VtermRig rig;
      avvia(rig);
      AttendiAvvio(rig);
      ASSERT_FALSE(rig.AttendiFine(0ms).finito);
      CtrlCFinisceSubito(rig);
    }
    {
      SCOPED_TRACE("the read waits for a writer that writes nothing");
      VtermRig rig;
      avvia(rig);
      int scrittore = -1;
      const auto fine = std::chrono::steady_clock::now() + 10s;
      for (; scrittore < 0 && std::chrono::steady_clock::now() < fine; std::this_thread::sleep_for(2ms))
        scrittore = open(tubo.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(scrittore, 0);
      EXPECT_TRUE(rig.AttendiTesto(kTitolo)) << "the frame comes before the read";
      std::this_thread::sleep_for(300ms);
      EXPECT_FALSE(rig.AttendiFine(0ms).finito);
      CtrlCFinisceSubito(rig);
      close(scrittore);
    }
  }
}

// On a dumb terminal the program writes the plain listing and leaves the
// terminal alone: Ctrl-C there is the terminal's SIGINT, which ends the
// program as it ends any command, even in its first instant's wait.
TEST_F(Interruzione, OnADumbTerminalCtrlCIsTheSigintOfAnyCommand) {
  const std::string tubo = (temporanea() / "TUBO.FST").string();
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {tubo, "4"}, {"TERM=dumb"}, cartella);
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(rig.AttendiFine(0ms).finito);
  rig.Invia("\x03");
  EXPECT_TRUE(rig.UccisoPulito(SIGINT));
}

// A named pipe whose writer comes only after the start is read as any
// file: it is opened once, so nothing the writer sends is lost, on a
// terminal as in the plain listing.
TEST_F(Interruzione, ANamedPipeFedAfterTheStartGivesItsPersons) {
  const std::string tubo = (temporanea() / "TUBO.FST").string();
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0);
  const auto scrivi_dopo = [&tubo] {
    return std::thread([&tubo] {
      std::this_thread::sleep_for(300ms);
      const int fd = open(tubo.c_str(), O_WRONLY);
      const std::string riga = "Tebro. Morvalesi. 01/04/1972.\r\n";
      if (fd >= 0) {
        (void)!write(fd, riga.data(), riga.size());
        close(fd);
      }
    });
  };
  {
    SCOPED_TRACE("on a terminal");
    VtermRig rig;
    rig.Limite(RLIMIT_SIGPENDING, 0);
    std::thread scrittore = scrivi_dopo();
    rig.Avvia(FESTIVA_BINARY, {tubo, "4"}, {}, cartella);
    const bool mostrato = rig.AttendiTesto("Morvalesi", 5s);
    scrittore.join();
    EXPECT_TRUE(mostrato);
    rig.Invia(" ");
    if (!mostrato) rig.Invia("\x03");
    EXPECT_TRUE(rig.FinitoPulito(mostrato ? 0 : 255));
  }
  {
    SCOPED_TRACE("as a plain listing");
    VtermRig rig;
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    rig.Redirigi(-1, p[1]);
    std::thread scrittore = scrivi_dopo();
    rig.Avvia(FESTIVA_BINARY, {tubo, "4"}, {}, cartella);
    close(p[1]);
    std::string testo;
    std::atomic<bool> letto{false};
    std::thread lettore([&] {
      testo = LeggiFinoAllaFine(p[0]);
      letto = true;
    });
    const EsitoProcesso esito = rig.AttendiFine(5s);
    scrittore.join();
    if (!esito.finito) {
      rig.Segnale(SIGKILL);
      rig.AttendiFine(5s);
    }
    lettore.join();
    close(p[0]);
    EXPECT_TRUE(esito.finito) << "the report waits for a second writer";
    EXPECT_EQ(esito.codice, 0);
    EXPECT_NE(testo.find("Morvalesi"), std::string::npos) << testo;
  }
}

// A real-time signal kills, as its default action says, in every phase: the
// terminal's mode, colours and cursor first.
TEST_F(Interruzione, ARealTimeSignalRestoresTheTerminalInEveryPhase) {
  const std::string aprile = (temporanea() / "APRILE.FST").string();
  std::ofstream(aprile) << "Tebro. Morvalesi. 01/04/1972.\r\n";
  const struct {
    const char* fase;
    std::vector<std::string> argomenti;
    std::string_view atteso;
    int segnale;
  } casi[] = {
      {"a page", {aprile, "4"}, "Morvalesi", SIGRTMIN + 1},
      {"the help", {"a", "b", "c"}, kTitolo, SIGRTMIN + 16},
      {"a read", {"/dev/zero", "4"}, kTitolo, SIGRTMAX},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.fase);
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, caso.argomenti, {}, cartella);
    ASSERT_TRUE(rig.AttendiTesto(caso.atteso));
    std::this_thread::sleep_for(200ms);
    rig.Segnale(caso.segnale);
    ASSERT_TRUE(rig.UccisoPulito(caso.segnale));
    const Schermata s = rig.Fotografia();
    EXPECT_TRUE(s.cursore_visibile);
    EXPECT_EQ(s.forma_cursore, 1) << "the terminal's own cursor";
    rig.Prepara("$");
    EXPECT_TRUE(rig.Fotografia().At(s.cursore_colonna, s.cursore_riga).predefiniti) << "the terminal's own colours";
  }
}

// A terminal that has stopped reading (a frozen emulator, a dead link) with
// a frame on its way: a signal that kills still ends the program within a
// second, with the terminal's settings put back; the restore's bytes that
// the terminal does not take are given up. So does Ctrl-C, where the
// keyboard still sends (output held by Scroll Lock), with exit code 255.
TEST_F(Interruzione, OnATerminalThatReadsNoMoreASignalThatKillsEndsTheProgramWithinASecond) {
  {
    std::ofstream tanti(temporanea() / "TANTI.FST");
    for (int k = 0; k < 20'000; ++k)
      tanti << "Persona" << k << ". Cognome" << k << ". " << (k % 28 + 10) << "/" << (k % 12 + 10) << "/1980.\r\n";
  }
  for (const int segnale : {SIGTERM, SIGINT, SIGHUP, 0}) {
    SCOPED_TRACE(segnale != 0 ? sigabbrev_np(segnale) : "Ctrl-C");
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"TANTI.FST", "0"}, {}, cartella);
    ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
    rig.SmettiDiLeggere();
    // Page after page, each drawn (pages typed past at once are not), until
    // the terminal takes no more and the program reads no more keys.
    for (int k = 0; k < 300; ++k) {
      rig.Invia(" ");
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(500ms);
    ASSERT_FALSE(rig.AttendiTerminato(0ms));
    ASSERT_TRUE(rig.UscitaPiena()) << "the program is not held by the terminal";
    const auto inizio = std::chrono::steady_clock::now();
    if (segnale != 0)
      rig.Segnale(segnale);
    else
      rig.Invia("\x03");
    const bool terminato = rig.AttendiTerminato(3s);
    const auto durata = std::chrono::steady_clock::now() - inizio;
    rig.RiprendiALeggere();
    ASSERT_TRUE(terminato) << "the signal did not end the program";
    EXPECT_LT(durata, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(durata).count() << " ms";
    EXPECT_TRUE(segnale != 0 ? rig.UccisoPulito(segnale) : rig.FinitoPulito(255));
  }
}

class IngressoChiuso : public ConsoleTest {};

// Started with standard input closed, the program must not read its keys
// from the data file (where a byte 3 would be a Ctrl-C): the first page
// shows, and the key it waits for never comes, which is the end of a
// hang-up.
TEST_F(IngressoChiuso, NoKeyIsReadFromTheDataFileAndTheFirstPauseEndsAsAHangUp) {
  CartellaTemporanea temporanea;
  temporanea.Entra();
  temporanea.File("APRILE.FST", "An\x03na. Rossi. 03/04/1980.\r\nBruno. Neri. 12/04/1975.\r\n");
  device.ImpostaOggi(DataDelSistema());
  RigaDiComando riga_di_comando;
  riga_di_comando.Imposta({"APRILE.FST", "4"});
  device.Tasti(" ");
  ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
  const Screen pausa = device.SchermiAlleLetture().at(0);

  VtermRig rig;
  rig.ChiudiIngresso();
  rig.Avvia(FESTIVA_BINARY, {"APRILE.FST", "4"}, {}, temporanea().string());
  ASSERT_TRUE(rig.UccisoPulito(SIGHUP));
  EXPECT_TRUE(UgualeAlModello(rig.Fotografia(), LasciatoAllaShell(pausa)));
}

}  // namespace
