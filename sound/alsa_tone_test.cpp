// The program's generator, through the sound process and real ALSA: a
// temporary home whose .asoundrc makes the default device a recorder (the
// file plugin over the null device), so the test hears what a sound card
// would have played.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "sound/sound_clock.h"
#include "sound/sound_process.h"
#include "sound/tone.h"
#include "testing/alsa_recorder.h"
#include "testing/temp_dir.h"
#include "testing/tone_analysis.h"

namespace {

using Orologio = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A few samples, and the clock readings around each call.
constexpr double kTolleranzaMs = 1;

class GeneratoreAudio : public testing::Test {
 protected:
  void SetUp() override {
    registrazione_ = casa_ / "registrazione.wav";
    if (const char* h = getenv("HOME")) casa_prima_ = h;
    if (const char* p = getenv("ALSA_CONFIG_PATH")) percorso_prima_ = p;
    setenv("HOME", casa_.c_str(), 1);
  }

  void TearDown() override {
    if (casa_prima_) setenv("HOME", casa_prima_->c_str(), 1);
    if (percorso_prima_) {
      setenv("ALSA_CONFIG_PATH", percorso_prima_->c_str(), 1);
    } else {
      unsetenv("ALSA_CONFIG_PATH");
    }
    snd_config_update_free_global();
  }

  // ALSA keeps its configuration once read: a new home needs a fresh read.
  void Configura(const std::string& asoundrc) {
    std::ofstream(casa_ / ".asoundrc") << asoundrc;
    snd_config_update_free_global();
  }
  void ConfiguraRegistratore() { Configura(ConfigurazioneRegistratore(registrazione_.string())); }

  // Plays a programme as the program would, with real waits between the
  // changes (hz 0: Silenzio), then ends the generator. The moments of the
  // calls, in ms from the first: a busy machine may wake the caller late,
  // and the tones must follow the calls, not the plan.
  std::vector<double> Suona(std::initializer_list<std::pair<std::uint16_t, int>> programma) {
    auto generatore = ApriGeneratoreInProcesso(FESTIVA_BINARY);
    const auto inizio = Orologio::now();
    auto quando = inizio;
    std::vector<double> chiamate;
    for (const auto& [hz, ms] : programma) {
      chiamate.push_back(std::chrono::duration<double, std::milli>(Orologio::now() - inizio).count());
      if (hz == 0) {
        generatore->Silenzio();
      } else {
        generatore->Suona(hz);
      }
      quando += milliseconds(ms);
      std::this_thread::sleep_until(quando);
    }
    return chiamate;
  }

  std::vector<TonoUdito> Ascolta() {
    const auto r = LeggiWav(registrazione_.string());
    if (!r) {
      ADD_FAILURE() << "no recording at " << registrazione_;
      return {};
    }
    return MisuraToni(r->campioni, r->al_secondo);
  }

  CartellaTemporanea temporanea_;
  const std::filesystem::path casa_ = temporanea_();
  std::filesystem::path registrazione_;
  std::optional<std::string> casa_prima_, percorso_prima_;
};

TEST_F(GeneratoreAudio, TheBirthdayBeepReachesTheDeviceWithItsPitchesAndLengths) {
  ConfiguraRegistratore();
  testing::internal::CaptureStderr();
  const auto t = Suona({{5000, 7}, {3000, 13}, {1000, 20}, {0, 0}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto toni = Ascolta();
  ASSERT_EQ(toni.size(), 3u);
  // Heard from half the fade-in to half the fade-out: the first tone is
  // half a millisecond short, the last half a millisecond long.
  const double hz[] = {5000, 3000, 1000};
  const double ms[] = {t[1] - t[0] - 0.5, t[2] - t[1], t[3] - t[2] + 0.5};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(toni[i].hz, hz[i], hz[i] * 0.01) << i;
    EXPECT_NEAR(toni[i].durata_ms, ms[i], kTolleranzaMs) << i;
  }
}

TEST_F(GeneratoreAudio, SilencesBetweenTonesKeepTheirLengthAndTheLastToneEnds) {
  ConfiguraRegistratore();
  // The first tone may come late while the device opens, and the silence
  // after it gives the delay back; from then on the timing is the caller's.
  // The generator ends while the last tone still sounds.
  const auto t = Suona({{800, 10}, {0, 100}, {1000, 30}, {0, 40}, {2000, 20}, {0, 10}, {1500, 25}});
  const auto toni = Ascolta();
  ASSERT_EQ(toni.size(), 4u);
  const auto fine = [&](std::size_t i) { return toni[i].inizio_ms + toni[i].durata_ms; };
  EXPECT_NEAR(toni[1].durata_ms, t[3] - t[2], kTolleranzaMs);
  EXPECT_NEAR(toni[2].inizio_ms - fine(1), t[4] - t[3], kTolleranzaMs);
  EXPECT_NEAR(toni[2].durata_ms, t[5] - t[4], kTolleranzaMs);
  EXPECT_NEAR(toni[3].inizio_ms - fine(2), t[6] - t[5], kTolleranzaMs);
  EXPECT_NEAR(toni[3].hz, 1500, 15);
  EXPECT_GT(toni[3].durata_ms, 20);
}

TEST_F(GeneratoreAudio, WithoutAToneTheSoundSystemIsNotTouched) {
  ConfiguraRegistratore();
  {
    auto generatore = ApriGeneratoreInProcesso(FESTIVA_BINARY);
    generatore->Silenzio();
    generatore->Suona(18);
  }
  EXPECT_FALSE(std::filesystem::exists(registrazione_));
}

TEST_F(GeneratoreAudio, WithoutAUsableDeviceItIsSilentAndSaysNothing) {
  struct Caso {
    const char* nome;
    const char* asoundrc;
    bool configurazione_falsa;
  };
  const Caso casi[] = {
      {"missing card", "pcm.!default { type hw; card 99 }\n", false},
      {"broken .asoundrc", "pcm.!default { type \n", false},
      {"no configuration", "", true},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    if (caso.configurazione_falsa) setenv("ALSA_CONFIG_PATH", (casa_ / "nessuna.conf").c_str(), 1);
    Configura(caso.asoundrc);
    testing::internal::CaptureStderr();
    Suona({{4000, 20}, {2000, 20}, {0, 5}, {1000, 5}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// However the program ends, its side of the socket closes: the sound
// process ends by itself at once, a sounding tone let end, long before the
// program's end would give up on it and kill it (150 ms).
TEST_F(GeneratoreAudio, TheSoundProcessEndsByItselfAsSoonAsTheProgramsSideCloses) {
  ConfiguraRegistratore();
  for (const bool tono : {true, false}) {
    SCOPED_TRACE(tono ? "a tone sounding" : "no tone yet");
    const ProcessoSuono processo = AvviaProcessoSuono(FESTIVA_BINARY);
    ASSERT_GE(processo.socket, 0);
    if (tono) {
      const MessaggioTono m{OrologioSuono(), 440};
      ASSERT_EQ(send(processo.socket, &m, sizeof m, 0), static_cast<ssize_t>(sizeof m));
    }
    std::this_thread::sleep_for(milliseconds(100));  // started, and the tone on the device
    const auto chiuso = Orologio::now();
    close(processo.socket);
    int stato = 0;
    pid_t finito = 0;
    while ((finito = waitpid(processo.pid, &stato, WNOHANG)) == 0 && Orologio::now() - chiuso < std::chrono::seconds(2)) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    const double ms = std::chrono::duration<double, std::milli>(Orologio::now() - chiuso).count();
    if (finito == 0) {
      kill(processo.pid, SIGKILL);
      waitpid(processo.pid, nullptr, 0);
      FAIL() << "the sound process was still there 2 s after the program's side closed";
    }
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0) << stato;
    EXPECT_LT(ms, 100) << "ended " << ms << " ms after";
  }
}

}  // namespace
