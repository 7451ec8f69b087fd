// The program's tones are played by a process of their own, the sound
// process (festiva4-suono, sound_main.cpp), so that the program never maps
// the sound library nor starts a thread: it is linked whole into one file
// and starts in the time of a static C program. The sound process is
// started at the first tone and told every change, with the moment it was
// made, over a socket; it plays them as the ALSA generator does
// (alsa_tone.h). When the program ends its socket closes, and the sound
// process lets the last tone end and ends too, whichever way the program
// ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/tone.h"

// One change as the socket carries it.
struct MessaggioTono {
  std::int64_t istante;  // OrologioAdesso's clock, the same in both processes
  std::uint16_t hz;      // 0: silence
  std::uint8_t riservato[6]{};
};
static_assert(sizeof(MessaggioTono) == 16);

// The sound process's program: beside the running program (a build tree),
// else in libexec/festiva4/ of the prefix the program is installed in.
// Empty when there is none: the tones are then silent.
std::string ProgrammaSuono();

// The tones through the sound process `programma`; an empty path means
// ProgrammaSuono, found at the first tone.
std::unique_ptr<GeneratoreToni> ApriGeneratoreInProcesso(std::string programma = {});
