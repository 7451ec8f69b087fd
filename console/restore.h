// The terminal's restore, safe in a signal handler: the settings saved at
// start and the bytes that put colours, cursor shape and cursor back, run at
// every end of the process and from the handlers of the signals that kill
// it (console/signals.h), and before a stop.
#pragma once

#include <cstddef>
#include <string_view>

#include <termios.h>

// Room for the restore bytes; longer ones are cut.
inline constexpr std::size_t kMassimoByteRipristino = 64;

// The settings `fd` had at start, put back by every restore.
void SalvaTermios(int fd, const termios& originale);
// The program's own settings (raw mode), taken again after a stop.
void SalvaTermiosGrezzo(const termios& grezzo);
// After the restore of a normal end: the settings are no longer put back.
void DimenticaTermios();
// The bytes the restore writes to the terminal. A terminal that takes none
// of them for a while (it has stopped reading) does not hold the restore
// up: they are given up, and the settings are put back all the same.
void ImpostaByteRipristino(std::string_view byte);
void RipristinaTerminale();

// For job control, async-signal-safe: whether the keyboard's terminal is
// this process's to change (a job in the background that changed it would
// be stopped by SIGTTOU), and the program's own settings taken again.
bool TerminaleInPrimoPiano();
void ReimpostaTermiosGrezzo();
