// The tone generator behind Sound and NoSound.
#pragma once

#include <cstdint>
#include <memory>

// The lowest tone there is: a pitch of 18 Hz or less sounds nothing, as on
// the PC, whose timer could not divide its clock that far.
constexpr bool Udibile(std::uint16_t hz) { return hz > 18; }

class GeneratoreToni {
 public:
  virtual ~GeneratoreToni() = default;
  // Starts a tone of `hz` (Udibile), replacing any tone that sounds.
  virtual void Suona(std::uint16_t hz) = 0;
  virtual void Silenzio() = 0;
};

// The tones through the system's default sound device. The device is opened
// only when the first tone is asked for; without a usable one the generator
// stays silent and says nothing.
std::unique_ptr<GeneratoreToni> ApriGeneratoreAudio();
