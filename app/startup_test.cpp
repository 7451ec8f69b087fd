#include "app/startup.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/report_run.h"
#include "data/data_file.h"
#include "testing/child_process.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kNome = "NOME PROGRAMMA CORROTTO!! \"FESTIVA4\"";
const std::string kTroppi = "Troppi parametri passati!";
const std::string kUnoSolo = "Valore del mese fuori dal range (0..12) o Nome File inesistente";
const std::string kFile = "Nome File errato o inesistente.";
const std::string kMese = "Valore del mese fuori dal range (0..12).";

// Runs in a directory of its own holding tebro.fst, the one- and
// two-character files "x" and "ab", and a directory "cartella".
class Avvio : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    cartella_.Entra();
    for (const char* nome : {"tebro.fst", "x", "ab"}) std::ofstream(nome) << "Tebro. Morvalesi.   01/04/1972.\r\n";
    fs::create_directory("cartella");
  }
 private:
  CartellaTemporanea cartella_;
};

void Scrivi(int fd, std::string_view testo) {
  while (!testo.empty()) {
    const ssize_t n = write(fd, testo.data(), testo.size());
    if (n <= 0) return;
    testo.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct Caso {
  std::vector<std::string> argomenti;  // argument 0 first
  std::string motivo;                  // empty: the check passes
};

TEST_F(Avvio, EachWrongStartShowsTheHelpWithItsReason) {
  const std::string lungo = "/" + std::string(90, 'd') + "/festiva4";
  const Caso casi[] = {
      // The program's own name: only the name part, its first 8 characters.
      {{"festiva4"}, ""},
      {{"/usr/local/bin/festiva4"}, ""},
      {{"./FESTIVA4.EXE"}, ""},
      {{"festiva4new"}, ""},
      {{"v1.2/Festiva4.tar.gz"}, ""},
      {{lungo}, ""},  // a path longer than 79 characters is judged whole
      {{"festiva5"}, kNome},
      {{"/opt/festiva4/festiva"}, kNome},
      {{""}, kNome},
      {{"festiva5", "tebro.fst", "4", "x"}, kNome},  // the name is checked first
      // How many arguments.
      {{"festiva4", "tebro.fst", "4", "x"}, kTroppi},
      {{"festiva4", "1", "2", "3"}, kTroppi},
      // One argument: a file that opens, or else a month.
      {{"festiva4", "7"}, ""},
      {{"festiva4", "0"}, ""},
      {{"festiva4", "$C"}, ""},
      {{"festiva4", " 12"}, ""},
      {{"festiva4", "65543"}, ""},  // the low 16 bits are 7
      {{"festiva4", "13"}, kUnoSolo},
      {{"festiva4", "-1"}, kUnoSolo},
      {{"festiva4", "7 "}, kUnoSolo},
      {{"festiva4", ""}, kUnoSolo},
      {{"festiva4", "tebro.fst"}, ""},
      {{"festiva4", "TEBRO.FST"}, ""},  // found as the report's open finds it
      {{"festiva4", "Tebro.Fst"}, ""},
      {{"festiva4", "x"}, ""},
      {{"festiva4", "ab"}, ""},
      {{"festiva4", "cartella"}, ""},  // a directory opens for reading
      {{"festiva4", "zz"}, kUnoSolo},
      {{"festiva4", "nothere.fst"}, kUnoSolo},
      // Two arguments: a file that opens, then a month.
      {{"festiva4", "tebro.fst", "12"}, ""},
      {{"festiva4", "ab", "4"}, ""},
      {{"festiva4", "tebro.fst", "$C"}, ""},
      {{"festiva4", "tebro.fst", "13"}, kMese},
      {{"festiva4", "tebro.fst", "x"}, kMese},
      {{"festiva4", "tebro.fst", "-1"}, kMese},
      {{"festiva4", "4", "4"}, kFile},
      {{"festiva4", "nothere.fst", "x"}, kFile},
  };
  RigaDiComando riga_di_comando;
  for (const Caso& c : casi) {
    std::string nome;
    for (const std::string& a : c.argomenti) nome += "[" + a + "]";
    SCOPED_TRACE(nome);

    riga_di_comando.ImpostaIntera(c.argomenti);
    device = ScriptedDevice();
    AvviaConsole(device);
    device.Tasti("\x1b");  // a help screen ends at its first character
    NomeFile = std::string_view("PRIMA.FST");

    const int codice = CodiceDiUscita(ControlloAmbiente);
    const Screen& s = SchermoConsole();
    EXPECT_TRUE(NomeFile.empty());
    if (c.motivo.empty()) {
      EXPECT_EQ(codice, -1);
      EXPECT_EQ(device.Letture(), 0);
      EXPECT_EQ(s.Forma(), (FormaCursore{12, 12}));
    } else {
      EXPECT_EQ(codice, 1);
      EXPECT_EQ(device.Letture(), 1);
      EXPECT_EQ(RigaSenzaCoda(s, 2), ">>> PROGRAMMA INTERROTTO! <<<");
      EXPECT_EQ(RigaSenzaCoda(s, 3), "Motivo: " + c.motivo);
    }
  }
}

// A file that is there but does not open is no wrong start: the check
// passes, and the report's open tells why, with the system's code, as for a
// missing DEFAULT.FST. Each case runs in a child, which may give up root
// (root reads any file) or descriptors for good.
TEST_F(Avvio, AFileThatIsThereButDoesNotOpenIsReportedWithTheSystemsCode) {
  std::ofstream("segreto.fst") << "Tebro. Morvalesi.   01/04/1972.\r\n";
  chmod("segreto.fst", 0);
  fs::create_directory("chiusa");
  std::ofstream("chiusa/dentro.fst") << "Tebro. Morvalesi.   01/04/1972.\r\n";
  chmod("chiusa", 0600);  // no search permission
  chmod(".", 0711);       // an ordinary user may look for names here
  struct Caso {
    const char* nome;
    std::vector<std::string> argomenti;
    bool utente_comune;  // run as an ordinary user
    bool senza_descrittori;
    std::string errore;
  };
  const Caso casi[] = {
      {"no read permission", {"segreto.fst", "4"}, true, false, "Errore #13 durante l'apertura del file SEGRETO.FST"},
      {"no read permission, one argument", {"segreto.fst"}, true, false,
       "Errore #13 durante l'apertura del file SEGRETO.FST"},
      {"a folder without search permission", {"chiusa/dentro.fst", "4"}, true, false,
       "Errore #13 durante l'apertura del file CHIUSA/DENTRO.FST"},
      {"no descriptor left", {"tebro.fst", "4"}, false, true, "Errore #24 durante l'apertura del file TEBRO.FST"},
  };
  RigaDiComando riga_di_comando;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    riga_di_comando.Imposta(c.argomenti);
    const EsitoFiglio figlio = InUnFiglio([&](int fd) {
      if (c.utente_comune && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        Scrivi(fd, "skip");
        _exit(0);
      }
      device = ScriptedDevice();
      AvviaConsole(device);
      device.Tasti("\x1b");  // a help screen would end at its first character
      if (c.senza_descrittori) {
        // The next descriptor the program asks for is one too many.
        const int libero = dup(0);
        close(libero);
        rlimit limite{};
        getrlimit(RLIMIT_NOFILE, &limite);
        limite.rlim_cur = static_cast<rlim_t>(libero);
        setrlimit(RLIMIT_NOFILE, &limite);
      }
      const int codice = CodiceDiUscita([] {
        ControlloAmbiente();
        StampaElencoMese();
      });
      std::string testo = std::to_string(codice) + "\n";
      for (int riga = 1; riga <= 25; ++riga) testo += RigaSenzaCoda(SchermoConsole(), riga) + "\n";
      Scrivi(fd, testo);
      _exit(0);
    });
    ASSERT_TRUE(figlio.uscito);
    if (figlio.testo == "skip") GTEST_SKIP() << "root could not become the user nobody, and root reads every file";
    EXPECT_EQ(figlio.testo.substr(0, figlio.testo.find('\n')), "128") << figlio.testo;
    EXPECT_NE(figlio.testo.find("\n" + c.errore + "\n  Proramma abortito! <==\n"), std::string::npos) << figlio.testo;
  }
}

}  // namespace
