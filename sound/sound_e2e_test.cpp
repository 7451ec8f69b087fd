// The built program's tones through real ALSA. Its home is a temporary
// folder whose .asoundrc makes the default device a recorder (the file
// plugin over the null device): a report with a birthday of today must
// leave the three-tone beep in the recording; with no usable device the
// same report must run and look exactly the same.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/system_date.h"
#include "testing/alsa_recorder.h"
#include "testing/processes.h"
#include "testing/temp_dir.h"
#include "testing/tone_analysis.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

// Cell by cell: character, colours, blink.
testing::AssertionResult StessoSchermo(const Schermata& s, const Schermata& atteso) {
  if (s.righe != atteso.righe || s.colonne != atteso.colonne) return testing::AssertionFailure() << "other size";
  for (int riga = 1; riga <= s.righe; ++riga) {
    for (int colonna = 1; colonna <= s.colonne; ++colonna) {
      const CellaTerminale& a = s.At(colonna, riga);
      const CellaTerminale& b = atteso.At(colonna, riga);
      if (a.glifo != b.glifo || a.primo_piano != b.primo_piano || a.sfondo != b.sfondo || a.lampeggio != b.lampeggio) {
        return testing::AssertionFailure() << "cell " << colonna << "," << riga << ": row \"" << s.Riga(riga)
                                           << "\" instead of \"" << atteso.Riga(riga) << "\"";
      }
    }
  }
  return testing::AssertionSuccess();
}

class SuonoDelProgramma : public testing::Test {
 protected:
  void SetUp() override {
    registrazione_ = casa_ / "registrazione.wav";
    const DataSistema oggi = DataDelSistema();
    mese_ = std::to_string(oggi.mese);
    char data[32];
    std::snprintf(data, sizeof data, "%02d/%02d/1980", oggi.giorno, oggi.mese);
    std::ofstream(casa_ / "oggi.fst", std::ios::binary) << "Rita. Bianchi. " << data << ".\r\n";
  }

  // The report of today's month, its screen when the totals show, and how
  // it ended.
  struct Esito {
    Schermata totali;
    testing::AssertionResult fine = testing::AssertionSuccess();  // ended cleanly, with code 0
  };
  Esito Rapporto(const std::string& asoundrc, std::vector<std::string> ambiente = {}) {
    std::ofstream(casa_ / ".asoundrc") << asoundrc;
    ambiente.push_back("HOME=" + casa_.string());
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"oggi.fst", mese_}, ambiente, casa_.string());
    Esito esito;
    // The prompt of the last pause follows the totals line.
    EXPECT_TRUE(rig.AttendiTesto("<premi un tasto>"));
    esito.totali = rig.Fotografia();
    bool totali = false;
    for (int riga = 1; riga <= esito.totali.righe; ++riga) {
      totali = totali || esito.totali.Riga(riga).find("1 Persona su 1 compie gli anni") != std::string::npos;
    }
    EXPECT_TRUE(totali);
    rig.Invia(" ");
    esito.fine = rig.FinitoPulito(0);
    return esito;
  }

  std::string Registratore() const { return ConfigurazioneRegistratore(registrazione_.string()); }

  CartellaTemporanea temporanea_;
  const fs::path casa_ = temporanea_();
  fs::path registrazione_;
  std::string mese_;
};

TEST_F(SuonoDelProgramma, ABirthdayTodaySoundsTheThreeTonesInOrderWithTheirLengths) {
  const Esito esito = Rapporto(Registratore());
  ASSERT_TRUE(esito.fine);
  const auto r = LeggiWav(registrazione_.string());
  ASSERT_TRUE(r) << "no recording at " << registrazione_;
  const auto toni = MisuraToni(r->campioni, r->al_secondo);
  ASSERT_EQ(toni.size(), 3u);
  // Heard from half the fade-in to half the fade-out: the first tone is
  // half a millisecond short, the last half a millisecond long.
  const double hz[] = {5000, 3000, 1000}, ms[] = {6.5, 13, 20.5};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(toni[i].hz, hz[i], hz[i] * 0.01) << i;
    EXPECT_NEAR(toni[i].durata_ms, ms[i], 3) << i;
  }
}

TEST_F(SuonoDelProgramma, WithoutAUsableDeviceTheReportRunsAndLooksTheSame) {
  const Esito con_suono = Rapporto(Registratore());
  ASSERT_TRUE(con_suono.fine);
  struct Caso {
    const char* nome;
    std::string asoundrc;
    std::vector<std::string> ambiente;
  };
  const Caso casi[] = {
      {"missing card", "pcm.!default { type hw; card 99 }\n", {}},
      {"broken .asoundrc", "pcm.!default { type \n", {}},
      {"no configuration", "", {"ALSA_CONFIG_PATH=" + (casa_ / "nessuna.conf").string()}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Esito esito = Rapporto(caso.asoundrc, caso.ambiente);
    ASSERT_TRUE(esito.fine);
    EXPECT_TRUE(StessoSchermo(esito.totali, con_suono.totali));
  }
}

// Whether the process maps the sound library now.
bool MappaLibreriaSuono(pid_t pid) {
  std::ifstream mappe("/proc/" + std::to_string(pid) + "/maps");
  std::string riga;
  while (std::getline(mappe, riga))
    if (riga.find("libasound.so") != std::string::npos) return true;
  return false;
}

// The program itself never maps the sound library. A report without a
// birthday today starts nothing; one with a birthday has started the sound
// process, which maps it, and which is gone once the program has ended.
TEST_F(SuonoDelProgramma, TheSoundLibraryIsOnlyInTheSoundProcessStartedAtTheFirstTone) {
  std::ofstream(casa_ / ".asoundrc") << Registratore();
  std::ofstream(casa_ / "altri.fst", std::ios::binary) << "Ugo. Neri. 31/02/1980.\r\n";
  for (const bool compleanno : {false, true}) {
    SCOPED_TRACE(compleanno ? "a birthday today" : "no birthday today");
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {compleanno ? "oggi.fst" : "altri.fst", compleanno ? mese_ : "2"},
              {"HOME=" + casa_.string()}, casa_.string());
    ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
    EXPECT_FALSE(MappaLibreriaSuono(rig.Pid()));
    const std::vector<pid_t> figli = Figli(rig.Pid());
    if (!compleanno) {
      EXPECT_TRUE(figli.empty());
    } else {
      ASSERT_EQ(figli.size(), 1u);
      EXPECT_EQ(Nome(figli[0]), "festiva4-suono");
      EXPECT_TRUE(MappaLibreriaSuono(figli[0]));
    }
    rig.Invia(" ");
    EXPECT_TRUE(rig.FinitoPulito(0));
    for (const pid_t figlio : figli) EXPECT_FALSE(fs::exists("/proc/" + std::to_string(figlio))) << figlio;
  }
}

bool AttendiStato(pid_t pid, bool fermo) {
  for (int i = 0; i < 500; ++i) {
    if ((Stato(pid) == 'T') == fermo) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A tone that sounds when the program is stopped must not sound on: the
// sound process stops with the program and goes on with it.
TEST_F(SuonoDelProgramma, CtrlZStopsTheSoundProcessWithTheProgramAndFgContinuesBoth) {
  std::ofstream(casa_ / ".asoundrc") << Registratore();
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO, {"tono", FESTIVA_BINARY}, {"HOME=" + casa_.string()}, casa_.string());
  ASSERT_TRUE(rig.AttendiTesto("Tono"));
  std::vector<pid_t> figli;
  for (int i = 0; i < 500 && figli.empty(); ++i) {
    figli = Figli(rig.Pid());
    if (figli.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(figli.size(), 1u);
  EXPECT_NE(Stato(figli[0]), 'T');
  rig.Invia("\x1a");
  ASSERT_TRUE(rig.AttendiFermo());
  EXPECT_TRUE(AttendiStato(figli[0], true)) << "the sound process is stopped too";
  rig.Segnale(SIGCONT);
  ASSERT_TRUE(rig.AttendiFermo(false));
  EXPECT_TRUE(AttendiStato(figli[0], false)) << "and goes on with the program";
  rig.Invia("x");
  EXPECT_TRUE(rig.FinitoPulito(0));
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(figli[0])));
}

// A stop no handler of the program sees (SIGSTOP sent to the program
// alone): the tone that sounds falls silent while the program is stopped
// and sounds again when it goes on.
TEST_F(SuonoDelProgramma, AToneFallsSilentWhileTheProgramAloneIsStoppedAndSoundsWhenItGoesOn) {
  std::ofstream(casa_ / ".asoundrc") << Registratore();
  VtermRig rig;
  rig.Avvia(FESTIVA_DEMO, {"tono", FESTIVA_BINARY}, {"HOME=" + casa_.string()}, casa_.string());
  ASSERT_TRUE(rig.AttendiTesto("Tono"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(rig.Pid(), SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  kill(rig.Pid(), SIGCONT);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  rig.Invia("x");
  ASSERT_TRUE(rig.FinitoPulito(0));
  const auto r = LeggiWav(registrazione_.string());
  ASSERT_TRUE(r) << "no recording at " << registrazione_;
  const auto toni = MisuraToni(r->campioni, r->al_secondo);
  ASSERT_EQ(toni.size(), 2u) << "the tone sounded on through the stop";
  for (const TonoUdito& t : toni) EXPECT_NEAR(t.hz, 440, 5);
  EXPECT_GT(toni[1].inizio_ms - (toni[0].inizio_ms + toni[0].durata_ms), 100);
  EXPECT_GT(toni[1].durata_ms, 50);
}

}  // namespace
