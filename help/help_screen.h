// The help screen: what the program shows, and how it ends, when it was
// started wrongly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data/text.h"

// One row of the help text: typed by the typewriter, or a blank row (a line
// end alone: no wait, no tone, no key read). Six typed rows carry the
// version character between two fixed texts.
struct RigaAiuto {
  enum Tipo : std::uint8_t { kVuota, kBattuta, kConVersione };
  Tipo tipo = kVuota;
  std::string_view testo;    // code-page-437 bytes; before the version if any
  std::string_view seguito;  // kConVersione: what follows the version
};

inline constexpr std::size_t RigheAiuto = 57;
extern const std::array<RigaAiuto, RigheAiuto> TestoAiuto;

// The text of a typed row as it reaches the typewriter.
TipoRiga TestoDellaRiga(const RigaAiuto& riga);

// The key line on the bottom row, under the help window.
extern const std::string_view RigaTasti;

// Shows the help under the report's frame, then the abort screen with
// `motivo`; ends the process with exit code 1, or as the typewriter's keys
// decide. Called while the console window is still the whole screen.
[[noreturn]] void QuitProgram(const TipoRiga& motivo);

// The abort screen with `motivo` and no help before it, for a run whose
// output is data for another program: a help text there would be taken for
// the data. Ends the process with exit code 1.
[[noreturn]] void QuitSenzaAiuto(const TipoRiga& motivo);
