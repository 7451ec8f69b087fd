#include "app/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_file.h"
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

}  // namespace
