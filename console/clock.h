// The console's one clock: monotonic nanoseconds, shared by the waits of the
// terminal device and the thread that plays the tones, so that both measure
// time the same way.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsAlMs = 1'000'000;
inline constexpr std::int64_t kNsAlSecondo = 1'000'000'000;

// Nanoseconds since an arbitrary start; never goes back.
std::int64_t OrologioAdesso();
// Sleeps until the clock reads `istante`, through interruptions.
void DormiFinoA(std::int64_t istante);
