#include "sound/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "testing/tone_analysis.h"

namespace {

constexpr unsigned kAlSecondo = 48000;
constexpr double kCampioniAlMs = kAlSecondo / 1000.0;
constexpr double kMezzaRampaMs = Sintetizzatore::kRampaSecondi * 1000 / 2;
constexpr int kPienaScala = static_cast<int>(Sintetizzatore::kAmpiezza * 32767);

struct Cambio {
  double ms;
  std::uint16_t hz;  // 0: NoSound
};

std::uint64_t Campione(double ms) { return static_cast<std::uint64_t>(std::lround(ms * kCampioniAlMs)); }

// What a programme of changes sounds like, up to `fino_ms`.
std::vector<std::int16_t> Suona(const std::vector<Cambio>& programma, double fino_ms) {
  Sintetizzatore s(kAlSecondo);
  for (const Cambio& c : programma) s.Cambia(Campione(c.ms), c.hz);
  std::vector<std::int16_t> campioni(Campione(fino_ms));
  // In pieces of a device's period, as the audio thread renders.
  for (std::size_t da = 0; da < campioni.size(); da += 120) {
    s.Rendi(std::span(campioni).subspan(da, std::min<std::size_t>(120, campioni.size() - da)));
  }
  return campioni;
}

int Picco(std::span<const std::int16_t> x) {
  int p = 0;
  for (const std::int16_t v : x) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

std::span<const std::int16_t> Tratto(const std::vector<std::int16_t>& x, double da_ms, double a_ms) {
  return std::span(x).subspan(Campione(da_ms), Campione(a_ms) - Campione(da_ms));
}

struct CasoTono {
  std::uint16_t hz;
  double ms;
};

void PrintTo(const CasoTono& c, std::ostream* os) { *os << c.hz << " Hz for " << c.ms << " ms"; }

class TonoSingolo : public testing::TestWithParam<CasoTono> {};

TEST_P(TonoSingolo, HasItsPitchItsLengthAndItsNumberOfPeriods) {
  const auto [hz, ms] = GetParam();
  const auto toni = MisuraToni(Suona({{10, hz}, {10 + ms, 0}}, ms + 30), kAlSecondo);
  ASSERT_EQ(toni.size(), 1u);
  EXPECT_NEAR(toni[0].hz, hz, hz * 0.01);
  EXPECT_NEAR(toni[0].durata_ms, ms, ms * 0.01);
  // Sound and NoSound each fade over the same ramp, so the tone is heard
  // from half its first ramp to half its last one.
  EXPECT_NEAR(toni[0].inizio_ms, 10 + kMezzaRampaMs, 0.1);
  const double periodi = hz * ms / 1000;
  EXPECT_NEAR(toni[0].periodi, periodi, std::max(1.0, periodi * 0.01));
}

INSTANTIATE_TEST_SUITE_P(Frequenze, TonoSingolo,
                         testing::Values(CasoTono{200, 500}, CasoTono{1000, 100}, CasoTono{3000, 50},
                                         CasoTono{5000, 20}, CasoTono{5000, 7}, CasoTono{3000, 13}),
                         [](const auto& info) {
                           return std::to_string(info.param.hz) + "Hz_" +
                                  std::to_string(static_cast<int>(info.param.ms)) + "ms";
                         });

TEST(Sintetizzatore, TheBirthdayBeepChangesPitchAtTheExactSamples) {
  // Sound(5000) Delay(7) Sound(3000) Delay(13) Sound(1000) Delay(20) NoSound.
  const auto x = Suona({{10, 5000}, {17, 3000}, {30, 1000}, {50, 0}}, 70);
  const auto toni = MisuraToni(x, kAlSecondo);
  ASSERT_EQ(toni.size(), 3u);
  const double hz[] = {5000, 3000, 1000};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(toni[i].hz, hz[i], hz[i] * 0.01) << i;
  EXPECT_NEAR(toni[0].inizio_ms, 10 + kMezzaRampaMs, 0.1);
  EXPECT_NEAR(toni[1].inizio_ms, 17, 7 * 0.01);
  EXPECT_NEAR(toni[2].inizio_ms, 30, 13 * 0.01);
  EXPECT_NEAR(toni[2].inizio_ms + toni[2].durata_ms, 50 + kMezzaRampaMs, 20 * 0.01);
  // Loud enough to be heard, whatever the pitch.
  EXPECT_GT(Picco(Tratto(x, 11, 17)), kPienaScala * 3 / 4);
  EXPECT_GT(Picco(Tratto(x, 18, 30)), kPienaScala * 3 / 4);
}

TEST(Sintetizzatore, BetweenNoSoundAndTheNextSoundThereIsSilence) {
  const auto x = Suona({{5, 1000}, {15, 0}, {45, 2000}, {55, 0}}, 80);
  EXPECT_EQ(Picco(Tratto(x, 0, 5)), 0);
  // The fade-out and the rounding of the edges die away within 2 ms.
  EXPECT_EQ(Picco(Tratto(x, 17, 45)), 0);
  EXPECT_EQ(Picco(Tratto(x, 57, 80)), 0);
  const auto toni = MisuraToni(x, kAlSecondo);
  ASSERT_EQ(toni.size(), 2u);
  EXPECT_NEAR(toni[1].hz, 2000, 20);
}

TEST(Sintetizzatore, ATonesEdgesFadeInsteadOfClicking) {
  const auto x = Suona({{5, 200}, {25, 0}}, 40);
  // At 200 Hz the wave would stand at full scale from its first sample.
  EXPECT_LT(Picco(Tratto(x, 5, 5.2)), kPienaScala / 4);
  EXPECT_GT(Picco(Tratto(x, 6, 7)), kPienaScala * 9 / 10);
  EXPECT_GT(Picco(Tratto(x, 24, 25)), kPienaScala * 9 / 10);
  EXPECT_LT(Picco(Tratto(x, 25.8, 26.5)), kPienaScala / 4);
}

TEST(Sintetizzatore, PitchesItCannotOrNeedNotPlayAreSilence) {
  for (const std::uint16_t hz : {0, 18, 24000, 65535}) {
    EXPECT_EQ(Picco(Suona({{1, hz}}, 20)), 0) << hz;
  }
}

TEST(Sintetizzatore, SoundAndNoSoundAtTheSameMomentMakeNoTone) {
  // The typewriter at top speed starts and stops each tone at once.
  const auto x = Suona({{5, 1000}, {5, 0}, {10, 1000}, {10, 0}}, 20);
  EXPECT_LT(Picco(x), kPienaScala / 20);
}

TEST(Sintetizzatore, AChangeForASampleGoneActsAtTheNextOne) {
  Sintetizzatore s(kAlSecondo);
  std::vector<std::int16_t> x(480);
  s.Rendi(x);
  s.Cambia(100, 1000);
  EXPECT_FALSE(s.Tace());
  s.Rendi(x);
  const auto toni = MisuraToni(x, kAlSecondo);
  ASSERT_EQ(toni.size(), 1u);
  EXPECT_NEAR(toni[0].inizio_ms, kMezzaRampaMs, 0.1);
}

// ---- Scaletta -------------------------------------------------------------

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kLatenza = 10 * kMs;
constexpr std::int64_t kInizio = 1'000'000 * kMs;  // a monotonic clock's reading

TEST(Scaletta, ChangesSoundTheLatencyAfterTheyAreMade) {
  Scaletta scaletta(kAlSecondo, kLatenza);
  scaletta.Allinea(kInizio, 0);
  EXPECT_EQ(scaletta.Colloca(kInizio + 3 * kMs, 5000, 240), Campione(13));
  EXPECT_EQ(scaletta.Colloca(kInizio + 10 * kMs, 3000, 480), Campione(20));
  EXPECT_EQ(scaletta.Colloca(kInizio + 23 * kMs, 0, 960), Campione(33));
  EXPECT_EQ(scaletta.CampioneA(kInizio - kMs), -48);
}

TEST(Scaletta, AnAlignedSampleIsTheOneThatPlaysAtThatMoment) {
  // Rates whose samples do not last a whole number of nanoseconds too.
  for (const unsigned al_secondo : {48000u, 44100u, 22050u, 8000u}) {
    Scaletta scaletta(al_secondo, kLatenza);
    for (const std::uint64_t campione : {0ull, 1ull, 12345ull, 987654321ull}) {
      scaletta.Allinea(kInizio, campione);
      EXPECT_EQ(scaletta.CampioneA(kInizio), static_cast<std::int64_t>(campione)) << al_secondo;
      EXPECT_EQ(scaletta.CampioneA(kInizio + 1'000'000'000), static_cast<std::int64_t>(campione + al_secondo));
    }
  }
}

TEST(Scaletta, TonesThatComeLateKeepTheirLengthAndSilencesGiveTheDelayBack) {
  // The beep was asked for while the device was still opening: its first
  // samples are free only 60 ms after its Sound.
  Scaletta scaletta(kAlSecondo, kLatenza);
  scaletta.Allinea(kInizio, 0);
  const std::uint64_t libero = Campione(60);
  const std::uint64_t a = scaletta.Colloca(kInizio, 5000, libero);
  const std::uint64_t b = scaletta.Colloca(kInizio + 7 * kMs, 3000, libero);
  const std::uint64_t c = scaletta.Colloca(kInizio + 20 * kMs, 1000, libero);
  const std::uint64_t d = scaletta.Colloca(kInizio + 40 * kMs, 0, libero);
  EXPECT_EQ(a, libero);
  EXPECT_EQ(b - a, Campione(7));
  EXPECT_EQ(c - b, Campione(13));
  EXPECT_EQ(d - c, Campione(20));

  // The silences after it give the 50 ms back, each at most half of itself:
  // this one of 5 ms gives 2.5 ms, the next one the rest.
  const std::uint64_t e = scaletta.Colloca(kInizio + 45 * kMs, 2000, Campione(70));
  EXPECT_EQ(e - d, Campione(2.5));
  const std::uint64_t f = scaletta.Colloca(kInizio + 65 * kMs, 0, Campione(70));
  EXPECT_EQ(f - e, Campione(20));
  EXPECT_EQ(scaletta.Colloca(kInizio + 500 * kMs, 2000, Campione(120)), Campione(510));
}

TEST(Scaletta, AfterFallingBehindTheToneThatSoundsKeepsItsLength) {
  Scaletta scaletta(kAlSecondo, kLatenza);
  scaletta.Allinea(kInizio, 0);
  const std::uint64_t a = scaletta.Colloca(kInizio, 1000, 0);
  // The samples up to 12 ms are rendered, and 5 ms later than meant.
  scaletta.Ritarda(kInizio + 17 * kMs, Campione(12));
  EXPECT_EQ(scaletta.CampioneA(kInizio + 17 * kMs), static_cast<std::int64_t>(Campione(12)));
  const std::uint64_t b = scaletta.Colloca(kInizio + 20 * kMs, 0, Campione(12));
  EXPECT_EQ(b - a, Campione(20));
  EXPECT_EQ(scaletta.Colloca(kInizio + 300 * kMs, 500, Campione(100)), Campione(310 - 5));
}

}  // namespace

namespace {

// The synthesizer's own arithmetic against the C maths library, over the
// ranges it is used on: the fade's whole ramp, the filter's coefficient for
// sample rates from 8 to 192 kHz, samples up to full scale and every half.
TEST(AritmeticaDelSintetizzatore, AgreesWithTheMathsLibrary) {
  for (int i = 0; i <= 1000; ++i) {
    const double l = i / 1000.0;
    EXPECT_NEAR(CosenoRialzato(l), 0.5 - 0.5 * std::cos(std::numbers::pi * l), 1e-13) << l;
  }
  for (const unsigned al_secondo : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
    const double x = -2.0 * std::numbers::pi * 9000 / al_secondo;
    EXPECT_NEAR(Esponenziale(x) / std::exp(x), 1, 1e-13) << al_secondo;
  }
  EXPECT_EQ(Esponenziale(0), 1);
  for (const double x : {0.0, 0.4999999999999999, 0.5, 1.5, 2.5, -0.5, -1.5, -2.4999, 8191.5, -8191.5, 32767.0,
                         -32767.0, 123.456, -123.456}) {
    EXPECT_EQ(Arrotonda(x), std::lround(x)) << x;
  }
}

}  // namespace
