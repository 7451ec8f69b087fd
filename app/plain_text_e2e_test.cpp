// The built program with its output to a pipe or a file and its standard
// input a pseudo-terminal: the screens come out as plain text, the same that
// the scripted console shows at each key wait, without any wait or tone, and
// the terminal is left exactly as it was (its settings while the program runs
// and after, nothing drawn, nothing read). And the other way round: output to
// the terminal, keys from a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/report_run.h"
#include "text/cp437.h"
#include "console/plain_device.h"
#include "console/system_date.h"
#include "help/help_screen.h"
#include "report/frame.h"
#include "testing/child_process.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

enum class Uscita { kPipe, kFile };

struct Corsa {
  EsitoProcesso esito;
  std::string testo;   // everything the program wrote to standard output
  std::string errori;  // and to standard error
  std::chrono::duration<double> durata{};
};

// What the shell reports as the exit status: 128 + the signal for a process
// that a signal ended.
int StatoPerLaShell(const EsitoProcesso& e) { return e.segnale != 0 ? 128 + e.segnale : e.codice; }

// Whether the process stands blocked in a write to its standard output,
// waiting a few seconds for it to get there.
bool BloccatoInScrittura(pid_t pid) {
  const std::string percorso = "/proc/" + std::to_string(pid) + "/syscall";
  for (int i = 0; i < 1000; ++i) {
    std::ifstream f(percorso);
    long numero = -1;
    std::string fd;
    if (f >> numero >> fd && numero == SYS_write && fd == "0x1") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The bytes that plain text must never hold: every control code but the
// line feed, and 127.
::testing::AssertionResult SoloTesto(const std::string& testo) {
  for (std::size_t i = 0; i < testo.size(); ++i) {
    const auto b = static_cast<unsigned char>(testo[i]);
    if ((b < 32 && b != '\n') || b == 127)
      return ::testing::AssertionFailure() << "byte " << int(b) << " at " << i;
  }
  return ::testing::AssertionSuccess();
}

int Occorrenze(const std::string& testo, const std::string& cosa) {
  int n = 0;
  for (std::size_t i = testo.find(cosa); i != std::string::npos; i = testo.find(cosa, i + 1)) ++n;
  return n;
}

std::string Utf8(std::string_view cp437_testo) {
  std::string out;
  for (const char c : cp437_testo) out += cp437::Utf8(static_cast<std::uint8_t>(c));
  return out;
}

class UscitaInTesto : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    oggi_ = DataDelSistema();
    cartella_.Entra();
  }

  // The same report on the scripted console, and its text: the screen at
  // each key read, then the one it ends on, each distinct screen once.
  struct Modello {
    std::string testo;
    int letture = 0;
    std::size_t toni = 0;
  };
  Modello SulModello(const std::vector<std::string>& argomenti, int codice = -1) {
    ScriptedDevice d;
    d.ImpostaOggi(oggi_);
    AvviaConsole(d);
    riga_di_comando_.Imposta(argomenti);
    d.Tasti(std::string(20, ' '));
    EXPECT_EQ(CodiceDiUscita(StampaElencoMese), codice);
    Modello m;
    std::string ultimo;
    auto aggiungi = [&](const Screen& s) {
      std::string t;
      AccodaSchermo(s, t);
      if (t != ultimo) m.testo += t;
      ultimo = t;
    };
    for (const Screen& s : d.SchermiAlleLetture()) aggiungi(s);
    aggiungi(SchermoConsole());
    m.letture = d.Letture();
    m.toni = d.Toni().size();
    AvviaConsole(device);
    return m;
  }

  // Runs the program with its output to a pipe or a file; standard input and
  // error are the rig's terminal, on which a line was typed before the start.
  // The terminal must be left alone: with a pipe, its settings are checked
  // while the program stands blocked on the full pipe, before writing
  // anything; at the end the settings, the screen and the typed line must be
  // as they were.
  // `lanciatore`: a command that starts the program, with its arguments.
  Corsa Esegui(const std::vector<std::string>& argomenti, Uscita uscita,
               const std::vector<std::string>& ambiente = {}, std::vector<std::string> lanciatore = {}) {
    Corsa corsa;
    VtermRig rig;
    // Typed before the start; the terminal echoes it once its output is read.
    rig.Invia("tasti\r");
    const std::string eco = "tasti\r\n";
    const Schermata prima = rig.Fotografia();

    int fd = -1, lettura = -1;
    std::size_t riempito = 0;
    const std::string nome_file = (cartella_() / "uscita.txt").string();
    if (uscita == Uscita::kPipe) {
      int p[2];
      EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
      lettura = p[0];
      fd = p[1];
      // A pipe full already: the program's first write waits.
      fcntl(fd, F_SETPIPE_SZ, 4096);
      fcntl(fd, F_SETFL, O_NONBLOCK);
      const std::string pieno(4096, '#');
      for (ssize_t n; (n = write(fd, pieno.data(), pieno.size())) > 0;) riempito += static_cast<std::size_t>(n);
      fcntl(fd, F_SETFL, 0);
    } else {
      fd = open(nome_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    const std::string nome_errori = (cartella_() / "errori.txt").string();
    const int errori = open(nome_errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    rig.Redirigi(-1, fd, errori);
    const auto inizio = std::chrono::steady_clock::now();
    if (lanciatore.empty()) {
      rig.Avvia(FESTIVA_BINARY, argomenti, ambiente, cartella_().string());
    } else {
      const std::string programma = lanciatore.front();
      lanciatore.erase(lanciatore.begin());
      lanciatore.push_back(FESTIVA_BINARY);
      lanciatore.insert(lanciatore.end(), argomenti.begin(), argomenti.end());
      rig.Avvia(programma, lanciatore, ambiente, cartella_().string());
    }
    close(fd);
    close(errori);

    EXPECT_TRUE(rig.AttendiTesto("tasti"));
    if (uscita == Uscita::kPipe) {
      EXPECT_TRUE(BloccatoInScrittura(rig.Pid()));
      EXPECT_FALSE(rig.AttendiFine(std::chrono::milliseconds(50)).finito);
      EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali())) << "while the program runs";
      EXPECT_EQ(rig.ByteArrivati(), eco.size()) << "the program wrote to the terminal";
      corsa.testo = LeggiFinoAllaFine(lettura).substr(riempito);
      close(lettura);
    }
    corsa.esito = rig.AttendiFine(std::chrono::seconds(60));
    corsa.durata = std::chrono::steady_clock::now() - inizio;
    if (uscita == Uscita::kFile) {
      std::ifstream f(nome_file, std::ios::binary);
      corsa.testo.assign(std::istreambuf_iterator<char>(f), {});
    }
    {
      std::ifstream f(nome_errori, std::ios::binary);
      corsa.errori.assign(std::istreambuf_iterator<char>(f), {});
    }
    EXPECT_TRUE(corsa.esito.finito);
    EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali())) << "after the program";
    // The terminal shows its echo and nothing else.
    const Schermata dopo = rig.Fotografia();
    for (int r = 1; r <= dopo.righe; ++r) EXPECT_EQ(dopo.Riga(r), r == 1 ? "tasti" : "") << "terminal row " << r;
    EXPECT_EQ(dopo.cursore_riga, 2);
    EXPECT_EQ(dopo.cursore_colonna, 1);
    EXPECT_EQ(dopo.cursore_visibile, prima.cursore_visibile);
    EXPECT_EQ(dopo.forma_cursore, prima.forma_cursore);
    EXPECT_EQ(rig.NonLetto(), "tasti\n") << "what was typed is still there for the shell";
    EXPECT_TRUE(SoloTesto(corsa.testo));
    EXPECT_TRUE(SoloTesto(corsa.errori));
    return corsa;
  }

  // The day and month of today, as a date of the data file.
  std::string Oggi(int anno) const {
    char data[40];
    std::snprintf(data, sizeof data, "%02d/%02d/%d", oggi_.giorno, oggi_.mese, anno);
    return data;
  }
  std::string MeseDiOggi() const { return std::to_string(oggi_.mese); }

  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
  DataSistema oggi_{};
};

// The listing's expected text, written out: the frame's rows as the screen
// has them, trailing blanks dropped.
std::string Cornice(const std::string& file, const std::string& mese) {
  std::string t = "\n"
                  "                        F  E  S  T  I  V  A  N  T  I   4\n"
                  "\n"
                  "  " + std::string(RigaCrediti) + "\n"
                  "\n";
  if (mese.empty())
    t += "                Elenco di tutte le persone nel file " + file + "\n\n";
  else
    t += "                Elenco delle persone nel file " + file + "\n                             nate nel mese di " +
         mese + "\n";
  return t + "\n\n";
}
const std::string kIntestazioni = "            NOME                COGNOME                DATA NASCITA\n";

// A person row as the screen shows it (the names in code page 437): name
// from column 13, surname from 33, the day in 53-54, the month from 56, the
// year from 66.
std::string RigaPersona(const std::string& nome, const std::string& cognome, const std::string& giorno,
                        const std::string& mese, const std::string& anno, bool oggi = false) {
  char riga[160];
  std::snprintf(riga, sizeof riga, "%12s%-20s%-20s%2s %-10s%s", "", nome.c_str(), cognome.c_str(), giorno.c_str(),
                mese.c_str(), anno.c_str());
  std::string r = riga;
  r.erase(r.find_last_not_of(' ') + 1);
  return Utf8(r) + (oggi ? "  (oggi)\n" : "\n");
}

std::string DueCifre(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class ReportInTesto : public UscitaInTesto, public ::testing::WithParamInterface<Uscita> {};

// Three screens' worth of persons come out as one listing: the frame and the
// headings once, every person once by day, the totals, and nothing else (no
// prompt, no headings again, no blank rows between pages, nothing of the
// closing black screen).
TEST_P(ReportInTesto, ThreePagesComeOutAsOneListing) {
  const int m = oggi_.mese % 12 + 1;  // not today's month: no row is today's
  std::string file = "; trenta persone di un mese e due di un altro\r\n";
  for (int giorno = 30; giorno >= 1; --giorno)
    file += "Persona" + DueCifre(giorno) + ". Cogn\x8Ame. " + DueCifre(giorno) + "/" + DueCifre(m) + "/1980.\r\n";
  file += "Altro. Uno. 01/" + DueCifre(m % 12 + 1) + "/1990.\r\nAltro. Due. 02/" + DueCifre(m % 12 + 1) + "/1990.\r\n";
  cartella_.File("elenco.fst", file);

  std::string atteso = Cornice("ELENCO.FST", std::string(StrMese[static_cast<std::size_t>(m)].view())) + kIntestazioni;
  for (int giorno = 1; giorno <= 30; ++giorno)
    atteso += RigaPersona("Persona" + DueCifre(giorno), "Cogn\x8Ame", std::to_string(giorno),
                          std::string(StrMese[static_cast<std::size_t>(m)].view()), "1980");
  atteso += std::string(20, ' ') + "30 Persone su 32 compiono gli anni in " +
            std::string(StrMese[static_cast<std::size_t>(m)].view()) + "\n";

  const Corsa corsa = Esegui({"elenco.fst", std::to_string(m)}, GetParam());
  EXPECT_EQ(corsa.esito.codice, 0);
  EXPECT_EQ(corsa.testo, atteso);
  EXPECT_EQ(corsa.errori, "");
}

INSTANTIATE_TEST_SUITE_P(InUnaPipeEInUnFile, ReportInTesto, ::testing::Values(Uscita::kPipe, Uscita::kFile),
                         [](const auto& info) { return info.param == Uscita::kPipe ? "Pipe" : "File"; });

TEST_F(UscitaInTesto, MonthZeroAnEmptyMonthAndTodaysBirthdaysAsListings) {
  const int m = oggi_.mese % 12 + 1, m2 = m % 12 + 1;
  const std::string nome_m(StrMese[static_cast<std::size_t>(m)].view());
  const std::string nome_m2(StrMese[static_cast<std::size_t>(m2)].view());
  const std::string nome_oggi(StrMese[oggi_.mese].view());
  cartella_.File("tutti.fst", "Beta. Secondo. 10/" + DueCifre(m2) + "/2000.\r\nZeta. Senza. 00/00/0.\r\n; nota\r\n"
                              "Alfa. Primo. 05/" + DueCifre(m) + "/72.\r\n");
  cartella_.File("vuoto.fst", "Beta. Secondo. 10/" + DueCifre(m2) + "/2000.\r\n");
  const int altro_giorno = oggi_.giorno % 28 + 1;
  cartella_.File("oggi.fst", "Festa. Una. " + Oggi(1990) + ".\r\nAltro. Giorno. " + DueCifre(altro_giorno) + "/" +
                             DueCifre(oggi_.mese) + "/1985.\r\nFesta. Due. " + Oggi(2001) + ".\r\n");
  const std::string giorno_oggi = std::to_string(oggi_.giorno);
  const std::string riga_altro = RigaPersona("Altro", "Giorno", std::to_string(altro_giorno),
                                             nome_oggi, "1985");
  const std::string righe_oggi = RigaPersona("Festa", "Una", giorno_oggi, nome_oggi, "1990", true) +
                                 RigaPersona("Festa", "Due", giorno_oggi, nome_oggi, "2001", true);

  struct Caso {
    const char* nome;
    std::vector<std::string> argomenti;
    std::string testo;
  };
  const Caso casi[] = {
      {"month 0: the persons without a date first",
       {"tutti.fst", "0"},
       Cornice("TUTTI.FST", "") + kIntestazioni + RigaPersona("Zeta", "Senza", "", "  /", "") +
           (m < m2 ? RigaPersona("Alfa", "Primo", "5", nome_m, "1972") + RigaPersona("Beta", "Secondo", "10", nome_m2, "2000")
                   : RigaPersona("Beta", "Secondo", "10", nome_m2, "2000") + RigaPersona("Alfa", "Primo", "5", nome_m, "1972")) +
           std::string(20, ' ') + "3 Persone in elenco\n"},
      {"nobody in the month: the line for nobody on the headings' row",
       {"vuoto.fst", std::to_string(m)},
       Cornice("VUOTO.FST", nome_m) + "                NESSUNO COMPIE GLI ANNI NEL MESE DI " + nome_m + "\n"},
      {"birthdays today are marked",
       {"oggi.fst", std::to_string(oggi_.mese)},
       Cornice("OGGI.FST", nome_oggi) + kIntestazioni +
           (altro_giorno < oggi_.giorno ? riga_altro + righe_oggi : righe_oggi + riga_altro) + std::string(20, ' ') +
           "3 Persone su 3 compiono gli anni in " + nome_oggi + "\n"},
  };
  std::string giorno_oggi_eta = Cornice("OGGI.FST", nome_oggi);
  giorno_oggi_eta.replace(giorno_oggi_eta.find("                             nate nel mese di " + nome_oggi),
                          46 + nome_oggi.size(), "                che compiono gli anni oggi");
  giorno_oggi_eta += kIntestazioni;
  for (const auto& [nome, anno, testo_anno] : {std::tuple{"Una", 1990, "1990"}, std::tuple{"Due", 2001, "2001"}}) {
    std::string riga = RigaPersona("Festa", nome, giorno_oggi, nome_oggi, testo_anno);
    riga.pop_back();
    riga.resize(71, ' ');
    giorno_oggi_eta += riga + std::to_string(oggi_.anno - anno) + " anni  (oggi)\n";
  }
  giorno_oggi_eta += std::string(20, ' ') + "2 Persone su 3 compiono gli anni oggi\n";
  {
    SCOPED_TRACE("the days ahead with the age, as a listing");
    const Corsa corsa = Esegui({"--giorni", "1", "--eta", "oggi.fst"}, Uscita::kPipe);
    EXPECT_EQ(corsa.esito.codice, 0);
    EXPECT_EQ(corsa.testo, giorno_oggi_eta);
    EXPECT_EQ(corsa.errori, "");
  }
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Corsa corsa = Esegui(caso.argomenti, Uscita::kPipe);
    EXPECT_EQ(corsa.esito.codice, 0);
    EXPECT_EQ(corsa.testo, caso.testo);
    EXPECT_EQ(corsa.errori, "");
  }
}

// Started with standard output closed (`>&-`), standard error closed, or
// both, the program opens them on the null device, for writing: the report
// goes nowhere, and the run ends with 0 like any other.
TEST_F(UscitaInTesto, ClosedOutputsAreOpenedForWritingAndTheRunEndsWith0) {
  cartella_.File("maggio.fst", "Maggio. Uno. 01/05/1990.\r\n");
  for (const std::string chiusi : {">&-", "2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(chiusi);
    const Corsa corsa = Esegui({"maggio.fst", "5"}, Uscita::kFile, {}, {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + chiusi});
    EXPECT_EQ(StatoPerLaShell(corsa.esito), 0);
    const bool uscita_chiusa = chiusi.front() == '>';
    EXPECT_EQ(corsa.testo.empty(), uscita_chiusa) << corsa.testo;
  }
}

// A listing that cannot be written (a full disk) ends with 74, and standard
// error says why.
TEST_F(UscitaInTesto, AListingOnAFullDiskEndsWith74AndSaysWhyOnStandardError) {
  cartella_.File("maggio.fst", "Maggio. Uno. 01/05/1990.\r\n");
  const Corsa corsa = Esegui({"maggio.fst", "5"}, Uscita::kFile, {}, {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
  EXPECT_EQ(StatoPerLaShell(corsa.esito), kCodiceErroreScrittura);
  EXPECT_EQ(corsa.errori, "Errore #28 durante la scrittura dell'elenco\n");
}

// What reports a failure goes to standard error, whole, and nothing of it
// to standard output; the help of a wrong start stays on standard output.
TEST_F(UscitaInTesto, FailuresGoToStandardErrorAndNothingOfThemToStandardOutput) {
  fs::create_directory(cartella_() / "cartella");
  std::string aiuto;
  for (const RigaAiuto& riga : TestoAiuto) {
    if (riga.tipo != RigaAiuto::kVuota) {
      const TipoRiga testo = TestoDellaRiga(riga);
      std::string centrata = std::string((80 - testo.view().size()) / 2, ' ') + Utf8(testo.view());
      centrata.erase(centrata.find_last_not_of(' ') + 1);
      aiuto += centrata;
    }
    aiuto += '\n';
  }
  struct Caso {
    const char* nome;
    std::vector<std::string> argomenti;
    int codice;
    std::string testo, errori;
  };
  const Caso casi[] = {
      {"no default file", {}, 128, "", "Errore #2 durante l'apertura del file DEFAULT.FST\n  Proramma abortito! <==\n"},
      {"a directory as the data file", {"cartella", "4"}, 128, "",
       "Errore #21 durante la lettura dal file CARTELLA\n  Proramma abortito! <==\n"},
      {"a wrong start", {"a", "b", "c"}, 1, aiuto, ">>> PROGRAMMA INTERROTTO! <<<\nMotivo: Troppi parametri passati!\n"},
      // Standard output carries a data form or nothing: no help there.
      {"a wrong start with a data form", {"--formato", "tsv", "a.fst", "13"}, 1, "",
       ">>> PROGRAMMA INTERROTTO! <<<\nMotivo: Nome File errato o inesistente.\n"},
      {"a wrong month with a data form", {"--formato=ics", "4", "13"}, 1, "",
       ">>> PROGRAMMA INTERROTTO! <<<\nMotivo: Nome File errato o inesistente.\n"},
      {"too many arguments with a data form", {"--formato", "tsv", "a", "b", "c"}, 1, "",
       ">>> PROGRAMMA INTERROTTO! <<<\nMotivo: Troppi parametri passati!\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Corsa corsa = Esegui(caso.argomenti, Uscita::kFile);
    EXPECT_EQ(corsa.esito.codice, caso.codice);
    EXPECT_EQ(corsa.testo, caso.testo);
    EXPECT_EQ(corsa.errori, caso.errori);
    // On a terminal the abort screen alone holds the reason for two seconds.
    EXPECT_LT(corsa.durata.count(), 2.0);
  }
}

TEST_F(UscitaInTesto, BirthdaysTodayNeitherSoundNorWait) {
  // Were the tones played, this recorder would keep them.
  const fs::path registrazione = cartella_() / "registrazione.wav";
  cartella_.File(".asoundrc", "pcm.!default { type file; slave.pcm \"null\"; file \"" + registrazione.string() +
                                  "\"; format \"wav\" }\n");
  std::string file;
  constexpr int kPersone = 50;  // 40 ms of tones each on a terminal: two seconds
  for (int i = 1; i <= kPersone; ++i) file += "Festeggiato" + std::to_string(i) + ". Oggi. " + Oggi(1990) + ".\r\n";
  cartella_.File("oggi.fst", file);
  const Modello modello = SulModello({"oggi.fst", MeseDiOggi()});
  ASSERT_EQ(modello.toni, 3u * kPersone);

  const Corsa corsa = Esegui({"oggi.fst", MeseDiOggi()}, Uscita::kFile, {"HOME=" + cartella_().string()});
  EXPECT_EQ(corsa.esito.codice, 0);
  EXPECT_EQ(Occorrenze(corsa.testo, "  (oggi)\n"), kPersone);
  EXPECT_FALSE(fs::exists(registrazione));
  EXPECT_LT(corsa.durata.count(), kPersone * 0.040);
}

// The message is written even when memory has run out, and the frame it
// stood on is not: no listing was made.
TEST_F(UscitaInTesto, MemoryRunningOutComesOutOnStandardErrorWith203) {
  {
    // Nobody with a day and month, so no tone is ever due, whatever today is.
    std::string blocco;
    for (int i = 0; i < 10'000; ++i) blocco += "Anna. Bassi. 00/00/1970.\r\n";
    std::ofstream file(cartella_() / "tanti.fst", std::ios::binary);
    for (int i = 0; i < 300; ++i) file << blocco;  // 3,000,000 persons
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator answers nothing past this much memory; what it
  // says about it goes to a file.
  const Corsa corsa = Esegui({"tanti.fst", "0"}, Uscita::kFile,
                             {"ASAN_OPTIONS=soft_rss_limit_mb=64:allocator_may_return_null=1:detect_leaks=0:log_path=" +
                              (cartella_() / "asan").string()});
#else
  const Corsa corsa = Esegui({"tanti.fst", "0"}, Uscita::kFile, {}, {"/usr/bin/prlimit", "--as=67108864"});
#endif
  EXPECT_EQ(corsa.esito.codice, 203);
  EXPECT_EQ(corsa.testo, "");
  EXPECT_EQ(corsa.errori, "Runtime error 203 at InsDopo.\n");
}

// Output to the terminal, keys from a file: each byte is a key, and when they
// run out while the program waits for one, it ends as on a hang-up.
TEST_F(UscitaInTesto, WithTheTerminalForOutputAndAFileForKeysTheKeysRunOutAsAHangUp) {
  std::string file;
  for (int giorno = 1; giorno <= 14; ++giorno) file += "Persona" + std::to_string(giorno) + ". Cognome. " +
                                                      (giorno < 10 ? "0" : "") + std::to_string(giorno) + "/04/1980.\r\n";
  cartella_.File("aprile.fst", file);
  struct Caso {
    std::string tasti;
    int stato;
    int riga;            // at the end this screen row...
    std::string testo;   // ... holds this
  };
  const Caso casi[] = {
      {"", 128 + SIGHUP, 11, "Persona1 "},
      {"x", 128 + SIGHUP, 12, "14 Persone su 14 compiono gli anni in Aprile"},
      {"xy", 0, 1, ""},  // the closing black screen
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE("keys \"" + caso.tasti + "\"");
    const std::string tasti = cartella_.File("tasti.txt", caso.tasti);
    const int fd = open(tasti.c_str(), O_RDONLY | O_CLOEXEC);
    VtermRig rig;
    rig.Redirigi(fd, -1);
    rig.Avvia(FESTIVA_BINARY, {"aprile.fst", "4"}, {}, cartella_().string());
    close(fd);
    const EsitoProcesso esito = rig.AttendiFine();
    ASSERT_TRUE(esito.finito);
    EXPECT_EQ(StatoPerLaShell(esito), caso.stato);
    const Schermata s = rig.Fotografia();
    if (caso.testo.empty()) {
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.Riga(r), "") << r;
    } else {
      EXPECT_NE(s.Riga(caso.riga).find(caso.testo), std::string::npos) << s.Riga(caso.riga);
      EXPECT_EQ(s.Riga(25), std::string(32, ' ') + "<premi un tasto>");  // the pause that got no key
    }
    EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  }
}

}  // namespace
