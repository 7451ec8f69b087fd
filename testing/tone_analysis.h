// Tones measured in recorded samples, the way the sound tests listen: where
// each tone starts and ends and at what pitch, knowing nothing of how the
// samples were made. Only the tests link it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TonoUdito {
  double inizio_ms;  // where it reaches half its loudness, or where the pitch changes
  double durata_ms;
  double hz;    // from the mean of its periods
  int periodi;  // rising zero crossings counted inside it
};

// The tones in order. Sound apart from silence by more than a millisecond
// is a new tone; so is a change of pitch with no silence between.
std::vector<TonoUdito> MisuraToni(std::span<const std::int16_t> campioni, unsigned al_secondo);

// A WAV file of 16-bit samples, its first channel.
struct Registrazione {
  unsigned al_secondo = 0;
  std::vector<std::int16_t> campioni;
};
std::optional<Registrazione> LeggiWav(const std::string& percorso);
