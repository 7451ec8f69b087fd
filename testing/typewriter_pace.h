// The help typewriter's moments on the scripted clock at normal speed, built
// from its own pace, so that a timing test names the moment it means: the
// block's first wait is two paces, a blank column one, a character two of
// tone and one of wait; after every column the keyboard is polled once,
// and an empty poll takes no time of its own: it is inside the next wait.
#pragma once

#include <cstddef>

#include "help/typewriter.h"
#include "testing/scripted_device.h"

inline constexpr double kPassoMs = TipoMacchina{}.Velocita;
inline constexpr double kBloccoMs = 2 * kPassoMs;
inline constexpr double kSpazioMs = kPassoMs;
inline constexpr double kCarattereMs = 3 * kPassoMs;

// From the start of a centred line of `lunghezza` characters: when its
// margin has been typed.
constexpr double FineMargine(std::size_t lunghezza) {
  return kBloccoMs + static_cast<double>((80 - lunghezza) / 2) * kSpazioMs;
}
// A moment while its k-th character (1-based) is typed: a key waiting from
// then on is read right after that character.
constexpr double DuranteIlCarattere(std::size_t lunghezza, int k) {
  return FineMargine(lunghezza) + (k - 0.5) * kCarattereMs;
}
// When such a key is read: at the end of that character's last wait.
constexpr double LettoDopoIlCarattere(std::size_t lunghezza, int k) {
  return FineMargine(lunghezza) + k * kCarattereMs;
}
