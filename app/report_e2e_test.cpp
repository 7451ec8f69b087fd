// The report through a real terminal emulator: the built program on a
// fixture file must show, page after page, exactly the cells the same
// report gives on the scripted console, and every end must leave the
// terminal as it was found.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/report_run.h"
#include "testing/temp_dir.h"
#include "testing/console_fixture.h"
#include "testing/command_line.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

class EsecuzioneNelTerminale : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The model's today is the program's: a birthday today blinks in both.
    const DataSistema oggi = OggiSulSistema();
    device.ImpostaOggi(oggi.anno, oggi.mese, oggi.giorno);
    cartella_.Entra();
  }

  // The report on the scripted console, a key for each pause.
  void Modello(const std::vector<std::string>& argomenti) {
    riga_di_comando_.Imposta(argomenti);
    device.Tasti("     ");
    ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
  }

  std::string Cartella() const { return cartella_().string(); }

 private:
  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
};

TEST_F(EsecuzioneNelTerminale, PagesTotalsAndTheClosingScreenAsTheModelShowsThem) {
  std::string file = "; aprile e un maggio\r\n";
  for (int giorno = 14; giorno >= 1; --giorno)
    file += "Persona" + std::to_string(giorno) + ". Cogn\x8a" "me. " + (giorno < 10 ? "0" : "") + std::to_string(giorno) +
            "/04/1980.\r\n";
  file += "Maggio. Uno. 01/05/1990.\r\n";
  std::ofstream("aprile.fst", std::ios::binary) << file;
  Modello({"aprile.fst", "4"});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 2u);
  const Screen prima = device.SchermiAlleLetture()[0];
  const Screen seconda = device.SchermiAlleLetture()[1];
  const Screen chiusura = SchermoConsole();
  ASSERT_EQ(RigaSenzaCoda(seconda, 12), std::string(20, ' ') + "14 Persone su 15 compiono gli anni in Aprile");

  // Also on a terminal that never says where its cursor is: the report
  // clears the screen first and does not need to know.
  for (const bool risponde : {true, false}) {
    SCOPED_TRACE(risponde ? "the terminal answers" : "the terminal does not answer");
    VtermRig rig;
    if (!risponde) rig.SenzaRisposte();
    rig.Prepara("$ festiva4 aprile.fst 4\r\n");
    rig.Avvia(FESTIVA_BINARY, {"aprile.fst", "4"}, {}, Cartella());
    ASSERT_TRUE(rig.AttendiModello(prima));
    rig.Invia(" ");
    ASSERT_TRUE(rig.AttendiModello(seconda));
    rig.Invia("x");
    ASSERT_TRUE(rig.FinitoPulito(0));
    const Schermata s = rig.Fotografia();
    EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(chiusura)));
    EXPECT_EQ(s.Riga(1), "");
    EXPECT_EQ(s.cursore_riga, 1);
    EXPECT_EQ(s.cursore_colonna, 1);
  }
}

TEST_F(EsecuzioneNelTerminale, MissingDefaultFileMessageUnderThePromptAndCode128) {
  VtermRig rig;
  rig.Prepara("$ festiva4\r\n");
  rig.Avvia(FESTIVA_BINARY, {}, {}, Cartella());
  ASSERT_TRUE(rig.FinitoPulito(128));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(1), "$ festiva4");
  EXPECT_EQ(s.Riga(2), "Errore #2 durante l'apertura del file DEFAULT.FST");
  // The blanks between the words are the program's too, in its colours.
  for (int x = 1; x <= 49; ++x) {
    EXPECT_FALSE(s.At(x, 2).predefiniti) << x;
    EXPECT_EQ(s.At(x, 2).sfondo, 0) << x;
  }
  EXPECT_EQ(s.Riga(3), "  Proramma abortito! <==");
  EXPECT_EQ(s.Riga(4), "");
  EXPECT_EQ(s.cursore_riga, 4);
  EXPECT_EQ(s.cursore_colonna, 1);
}

}  // namespace
