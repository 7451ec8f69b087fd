// When the first tone is heard after the program asks for it, the sound
// process started for it: the recorder's file appears when the device opens
// and the recording's sample clock starts there, so the first tone's place
// in it plus the file's moment is its moment. Then the beep's lengths as
// heard (from half the fade-in to half the fade-out).
//
//   tone_onset PROGRAM    (PROGRAM: the built festiva4; bench/tone_onset.sh)
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include "sound/sound_clock.h"
#include "sound/sound_process.h"
#include "testing/alsa_recorder.h"
#include "testing/tone_analysis.h"
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string casa = argv[2], wav = casa + "/r.wav";
  std::filesystem::remove_all(casa);
  std::filesystem::create_directories(casa);
  setenv("HOME", casa.c_str(), 1);
  std::ofstream(casa + "/.asoundrc") << ConfigurazioneRegistratore(wav);
  auto g = ApriGeneratoreInProcesso(argv[1]);
  const auto t0 = OrologioSuono();
  g->Suona(5000);
  struct stat st;
  while (stat(wav.c_str(), &st) != 0) {
    if (OrologioSuono() - t0 > 2'000'000'000) return 1;  // no device opened
  }
  const auto tf = OrologioSuono();
  DormiSuonoFinoA(t0 + 7'000'000); g->Suona(3000);
  DormiSuonoFinoA(t0 + 20'000'000); g->Suona(1000);
  DormiSuonoFinoA(t0 + 40'000'000); g->Silenzio();
  g.reset();
  auto r = LeggiWav(wav);
  if (!r) return 1;
  auto toni = MisuraToni(r->campioni, r->al_secondo);
  if (toni.empty()) return 1;
  std::printf("device open %.2f ms after the call, first tone heard %.2f ms after it; lengths", (tf - t0) / 1e6, (tf - t0) / 1e6 + toni[0].inizio_ms);
  for (auto& t : toni) std::printf(" %.1f", t.durata_ms);
  std::printf("\n");
}
