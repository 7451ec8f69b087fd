// The program's tones are played by a process of their own, the sound
// process: the program itself started again in a mode of its own, so that
// the program never maps the sound library nor starts a thread, and
// nothing the sound system prints can reach the terminal (the sound
// process's output and error go to the null device). It is started at the
// first tone and told every change, with the moment it was made, over a
// socket on its standard input; it plays them as the ALSA generator does
// (alsa_tone.h). When the program's side of the socket closes, whichever
// way the program ended, the sound process lets the last tone end and ends
// too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "sound/tone.h"

// One change as the socket carries it.
struct MessaggioTono {
  std::int64_t istante;  // OrologioSuono's clock, the same in both processes
  std::uint16_t hz;      // 0: silence
  std::uint8_t riservato[6]{};
};
static_assert(sizeof(MessaggioTono) == 16);

// The program that runs as the sound process when none is named: this very
// program, wherever it was copied.
inline constexpr const char* kQuestoProgramma = "/proc/self/exe";

// A sound process started from `programma`: `socket` is the program's side
// (-1 when it could not be started).
struct ProcessoSuono {
  int socket = -1;
  pid_t pid = 0;
};
ProcessoSuono AvviaProcessoSuono(const char* programma = kQuestoProgramma);

// The tones through a sound process of `programma`, started at the first
// tone.
std::unique_ptr<GeneratoreToni> ApriGeneratoreInProcesso(const char* programma = kQuestoProgramma);

// Whether this process was started by AvviaProcessoSuono: its standard
// input is the very socket the starter named in its environment, which no
// command line can bring about. The first thing the program asks.
bool AvviatoComeProcessoSuono();
// The sound process's life: the changes from standard input played until
// it closes. Returns the exit code.
int EseguiProcessoSuono();

// Job control, from signal handlers (async-signal-safe): the sound process
// stops while the program is stopped, so that no tone sounds on
// meanwhile, and goes on with it.
void FermaProcessoSuono();
void RiprendiProcessoSuono();
