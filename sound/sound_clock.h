// The tones' clock: monotonic nanoseconds, read the same way by the program
// that asks for a tone and by the sound process that plays it, so that a
// change carries the moment it was made from one process to the other.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsSuonoAlMs = 1'000'000;

std::int64_t OrologioSuono();
// Sleeps until OrologioSuono reads `istante`, through interruptions.
void DormiSuonoFinoA(std::int64_t istante);
