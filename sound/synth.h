// The tones as samples. Pure: everything here renders into memory, reads
// no clock and knows nothing of sound devices or threads, so that what the
// ear would hear can be measured in a test.
//
//   Sintetizzatore  a square wave with softened edges, following a list of
//                   tone changes that each take effect at an exact sample
//   Scaletta        where on that sample timeline a change made at a given
//                   moment of the clock belongs
#pragma once

#include <cstdint>
#include <deque>
#include <span>

// The synthesizer's arithmetic, done without the C maths library so that
// the program never loads it (see doc/MEASUREMENTS.md, "Start-up"); each
// agrees with the library's function to 1e-12 or better where it is used.
//   CosenoRialzato(l)  0.5 - 0.5 cos(pi l), for l in 0..1
//   Esponenziale(x)    e^x, for x at or below 0
//   Arrotonda(x)       the nearest integer, halves away from zero (lround)
double CosenoRialzato(double livello);
double Esponenziale(double x);
long Arrotonda(double x);

class Sintetizzatore {
 public:
  // Full scale is loud for a square wave; this is a beep at ordinary volume.
  static constexpr double kAmpiezza = 0.25;
  static constexpr double kRampaSecondi = 0.001;  // fade in and out, no clicks

  explicit Sintetizzatore(unsigned campioni_al_secondo);

  // From sample `campione` on, the tone of `hz`; 0 is silence, and so is a
  // pitch that is not Udibile (sound/tone.h) or one the sample rate cannot
  // carry. Changes are given in order; one for a sample already rendered
  // acts at the next one.
  void Cambia(std::uint64_t campione, std::uint16_t hz);

  // The next samples, mono, signed 16 bits.
  void Rendi(std::span<std::int16_t> uscita);
  std::uint64_t Posizione() const { return posizione_; }
  // Silent, with no change still to come: the rest is zeros.
  bool Tace() const;

 private:
  struct Cambio {
    std::uint64_t campione;
    std::uint16_t hz;
  };
  void Applica(std::uint16_t hz);
  double Campione();

  unsigned campioni_al_secondo_;
  std::deque<Cambio> cambi_;
  std::uint64_t posizione_ = 0;
  double fase_ = 0;       // 0..1 within a period of the wave
  double passo_ = 0;      // periods per sample
  bool acceso_ = false;   // a tone is asked for; the envelope follows
  double livello_ = 0;    // the envelope, 0..1 along its ramp
  double passo_livello_;  // envelope change per sample
  double filtro_ = 0;     // the low-pass that rounds the edges
  double coeff_filtro_;
};

// Changes are made at moments of the clock (nanoseconds, one monotonic
// clock) and sound a fixed latency later, so that each tone is as long as
// the program meant it whatever the device's period. A change that comes
// too late for its place (the device was still opening, the thread was held
// up) goes at the first sample still free; a tone moved so keeps its length
// by moving what follows it too, and the silences that follow give the
// delay back, each at most half of its own length.
class Scaletta {
 public:
  Scaletta(unsigned campioni_al_secondo, std::int64_t latenza_ns);

  // From now on sample `campione` is the one that plays at `istante_ns`.
  void Allinea(std::int64_t istante_ns, std::uint64_t campione);
  // Likewise, when the samples fell behind the clock (the thread was held
  // up, the device ran dry): what is placed already plays that much later,
  // and so do the changes still to come, until silences give it back.
  void Ritarda(std::int64_t istante_ns, std::uint64_t campione);
  // The sample that plays at `istante_ns` (before sample 0: negative).
  std::int64_t CampioneA(std::int64_t istante_ns) const;

  // The sample for a change to `hz` (not Udibile: silence) made at
  // `istante_ns`, when the samples before `primo_libero` are rendered
  // already. Changes are given in the order they were made.
  std::uint64_t Colloca(std::int64_t istante_ns, std::uint16_t hz, std::uint64_t primo_libero);

 private:
  unsigned campioni_al_secondo_;
  std::int64_t latenza_ns_;
  std::int64_t origine_ns_ = 0;  // when sample 0 plays
  std::uint64_t ultimo_ = 0;     // where the last change went
  std::int64_t ritardo_ = 0;     // samples every change goes late by
  bool suona_ = false;           // the last change started or changed a tone
};
