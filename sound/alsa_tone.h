// The tones through the system's default ALSA device, played in this
// process by a thread of its own. The sound process (sound_process.h) runs
// it; the program itself never maps the sound library.
#pragma once

#include <cstdint>
#include <memory>

class ToniAlsa {
 public:
  virtual ~ToniAlsa() = default;
  // From `istante` (OrologioSuono's clock) on, a tone of `hz` (Udibile),
  // or silence for 0. The device is opened at the first tone; without a
  // usable one the tones stay silent.
  virtual void Cambia(std::int64_t istante, std::uint16_t hz) = 0;
};

std::unique_ptr<ToniAlsa> ApriToniAlsa();
