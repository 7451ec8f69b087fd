// The console's one clock: monotonic nanoseconds, for the waits of the
// terminal device. The tones keep their own reading of the same system
// clock (sound/sound_clock.h).
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsAlMs = 1'000'000;
inline constexpr std::int64_t kNsAlSecondo = 1'000'000'000;

// Nanoseconds since an arbitrary start; never goes back.
std::int64_t OrologioAdesso();
// Sleeps until the clock reads `istante`, through interruptions.
void DormiFinoA(std::int64_t istante);
