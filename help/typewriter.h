// The typewriter of the help screen: lines typed one character at a time,
// with a tone per character and the keys that mute, speed up, pause or
// abort; and the abort screen that ends the help.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/text.h"

// What the help sequence remembers from one typed line to the next. The help
// screen owns it and lends it to every call below, so that a key pressed on
// one line holds for all later lines, the closing scroll and the abort screen.
struct TipoMacchina {
  TipoRiga Motivo;              // why the program stops; shown by Interrompi
  bool Suono = true;            // "S" turns the tones off and on
  std::uint16_t Velocita = 10;  // ms that pace the typing: 10, or 0 (fast)
};

inline constexpr std::uint8_t CarBlocco = 219;  // the carriage: a solid block
inline constexpr std::size_t LunghezzaMaxRiga = 76;

// Types `riga` centred on the 80 columns of the current row, starting at the
// cursor (column 1 of an empty row), then ends the line. Keys: Esc aborts
// (never returns: Interrompi), "S" mutes, space switches speed, "P" pauses.
// A line longer than LunghezzaMaxRiga is typed as its first 76 characters.
void ScriviRiga(TipoMacchina& macchina, std::string_view riga);

// The abort screen: why the program stopped, two tones, exit code 1.
[[noreturn]] void Interrompi(TipoMacchina& macchina);
