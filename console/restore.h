// The terminal's restore, safe in a signal handler: the settings saved at
// start and the bytes that put colours, cursor shape and cursor back, run at
// every end of the process and from the handlers of the signals that kill
// it (which then re-raise). Also the signal mask that keeps signals out of
// the middle of a frame.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

#include <termios.h>

// Room for the restore bytes; longer ones are cut.
inline constexpr std::size_t kMassimoByteRipristino = 64;

// Writes everything, through interrupted and short writes. Only
// async-signal-safe calls.
void ScriviTutto(int fd, const char* p, std::size_t n);

// The settings `fd` had at start, put back by every restore.
void SalvaTermios(int fd, const termios& originale);
// After the restore of a normal end: the settings are no longer put back.
void DimenticaTermios();
// The bytes the restore writes to standard output.
void ImpostaByteRipristino(std::string_view byte);
void RipristinaTerminale();

void InstallaGestori();
void RimuoviGestori();

// A change of the terminal's size has come since it was last taken.
bool Ridimensionato();
bool PrelevaRidimensionamento();

// The signals that may arrive at any moment.
sigset_t Asincroni();

// Holds the asynchronous signals back for as long as it lives.
class SegnaliTrattenuti {
 public:
  SegnaliTrattenuti();
  ~SegnaliTrattenuti();
  SegnaliTrattenuti(const SegnaliTrattenuti&) = delete;
  SegnaliTrattenuti& operator=(const SegnaliTrattenuti&) = delete;

 private:
  sigset_t prima_;
};
