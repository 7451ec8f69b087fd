/*
 * Reads and waits on the same monotonic clock, so readings serve directly as deadlines.
 */
#include "sound/sound_clock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr std::int64_t kNsAlSecondo = 1'000'000'000;

}  // namespace

std::int64_t OrologioSuono() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kNsAlSecondo + t.tv_nsec;
}

void DormiSuonoFinoA(std::int64_t istante) {
  // A negative tv_nsec would be rejected as invalid.
  if (istante < 0) istante = 0;
  const timespec t{static_cast<time_t>(istante / kNsAlSecondo), static_cast<long>(istante % kNsAlSecondo)};
  // The deadline is absolute, so retrying after a signal does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}
