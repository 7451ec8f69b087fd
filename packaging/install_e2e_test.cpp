// `make install` into a temporary DESTDIR: the program, its man page, the
// document and the example files land where the install rules say, and the
// installed program, started from the installed examples folder, shows the
// report exactly as the model does, with nothing of the build tree in reach.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/report_run.h"
#include "console/system_date.h"
#include "testing/alsa_recorder.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/processes.h"
#include "testing/temp_dir.h"
#include "testing/tone_analysis.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

std::string Contenuto(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Installazione : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    device.ImpostaOggi(DataDelSistema());
    // The install as `make install DESTDIR=... PREFIX=/usr` runs it.
    const std::string comando = "DESTDIR='" + radice_().string() + "' '" FESTIVA_CMAKE "' --install '" FESTIVA_BUILD_DIR
                                "' --prefix /usr >/dev/null";
    ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
  }

  fs::path Percorso(const std::string& percorso) const { return radice_() / percorso; }

  CartellaTemporanea radice_;
  RigaDiComando riga_di_comando_;
};

TEST_F(Installazione, EveryFileIsWhereTheInstallRulesPutIt) {
  const fs::path programma = Percorso("usr/bin/festiva4");
  struct stat st{};
  ASSERT_EQ(stat(programma.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXOTH) << "not executable by everybody";

  EXPECT_EQ(Contenuto(Percorso("usr/share/doc/festiva4/FESTIVA4.DOC")),
            Contenuto(FESTIVA_SOURCE_DIR "/doc/FESTIVA4.DOC"));
  EXPECT_EQ(UscitaComando("gzip -dc '" + Percorso("usr/share/man/man1/festiva4.1.gz").string() + "'"),
            Contenuto(FESTIVA_SOURCE_DIR "/doc/festiva4.1"));
  int esempi = 0;
  for (const auto& voce : fs::directory_iterator(FESTIVA_SOURCE_DIR "/examples")) {
    ++esempi;
    EXPECT_EQ(Contenuto(Percorso("usr/share/doc/festiva4/examples") / voce.path().filename()),
              Contenuto(voce.path()))
        << voce.path().filename();
  }
  EXPECT_GE(esempi, 2);

  // One program file, and nothing else but the page, the document and the
  // examples.
  std::vector<std::string> file;
  for (const auto& voce : fs::recursive_directory_iterator(radice_())) {
    if (!voce.is_directory()) file.push_back(fs::relative(voce.path(), radice_()).string());
  }
  std::sort(file.begin(), file.end());
  std::vector<std::string> attesi = {"usr/bin/festiva4", "usr/share/doc/festiva4/FESTIVA4.DOC",
                                     "usr/share/man/man1/festiva4.1.gz"};
  for (const auto& voce : fs::directory_iterator(FESTIVA_SOURCE_DIR "/examples")) {
    attesi.push_back("usr/share/doc/festiva4/examples/" + voce.path().filename().string());
  }
  std::sort(attesi.begin(), attesi.end());
  EXPECT_EQ(file, attesi);

  // No search path for libraries, so nothing is looked up in the build tree.
  const std::string dinamica = UscitaComando("readelf -d '" + programma.string() + "'");
  ASSERT_NE(dinamica.find("NEEDED"), std::string::npos);
  EXPECT_EQ(dinamica.find("RPATH"), std::string::npos) << dinamica;
  EXPECT_EQ(dinamica.find("RUNPATH"), std::string::npos) << dinamica;
}

TEST_F(Installazione, TheInstalledProgramShowsTheReportOfAnInstalledExample) {
  const fs::path esempi = Percorso("usr/share/doc/festiva4/examples");
  // The model reads the same file from the same folder.
  radice_.Entra();
  fs::current_path(esempi);
  riga_di_comando_.Imposta({"tebro.fst", "4"});
  device.Tasti(" ");
  ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen pagina = device.SchermiAlleLetture()[0];
  ASSERT_EQ(RigaSenzaCoda(pagina, 6).substr(16), "Elenco delle persone nel file TEBRO.FST");
  ASSERT_EQ(RigaSenzaCoda(pagina, 16), std::string(20, ' ') + "5 Persone su 5 compiono gli anni in Aprile");
  const Screen chiusura = SchermoConsole();

  VtermRig rig;
  rig.Avvia(Percorso("usr/bin/festiva4").string(), {"tebro.fst", "4"}, {}, esempi.string());
  ASSERT_TRUE(rig.AttendiModello(pagina));
  rig.Invia("x");
  ASSERT_TRUE(rig.FinitoPulito(0));
  EXPECT_TRUE(UgualeAlModello(rig.Fotografia(), LasciatoAllaShell(chiusura)));
}

// A birthday today: the installed program, copied anywhere, plays its
// tones by itself, the install taken away.
TEST_F(Installazione, ACopyOfTheInstalledProgramPlaysItsTones) {
  const DataSistema oggi = DataDelSistema();
  char data[32];
  std::snprintf(data, sizeof data, "%02d/%02d/1980", oggi.giorno, oggi.mese);
  const fs::path cartella = radice_() / "casa";
  fs::create_directory(cartella);
  std::ofstream(cartella / "oggi.fst", std::ios::binary) << "Rita. Bianchi. " << data << ".\r\n";
  const fs::path registrazione = cartella / "registrazione.wav";
  std::ofstream(cartella / ".asoundrc") << ConfigurazioneRegistratore(registrazione.string());
  const fs::path copia = cartella / "festiva4";
  fs::copy_file(Percorso("usr/bin/festiva4"), copia);
  fs::remove_all(Percorso("usr"));

  VtermRig rig;
  rig.Avvia(copia.string(), {"oggi.fst", std::to_string(oggi.mese)}, {"HOME=" + cartella.string()},
            cartella.string());
  ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
  const std::vector<pid_t> figli = Figli(rig.Pid());
  ASSERT_EQ(figli.size(), 1u);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(figli[0]) + "/exe"), fs::canonical(copia));
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
  const auto r = LeggiWav(registrazione.string());
  ASSERT_TRUE(r) << "no recording at " << registrazione;
  EXPECT_EQ(MisuraToni(r->campioni, r->al_secondo).size(), 3u);
}

}  // namespace
