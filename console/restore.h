// The terminal's restore, safe in a signal handler: the settings saved at
// start and the bytes that put colours, cursor shape and cursor back, run at
// every end of the process and from the handlers of the signals that kill
// it (which then re-raise). Also job control (a stop hands the terminal back
// as it was found, a continuation takes it again), the watch that lets long
// work notice a break, and the signal mask that keeps signals out of the
// middle of a frame.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string_view>

#include <termios.h>

// Room for the restore bytes; longer ones are cut.
inline constexpr std::size_t kMassimoByteRipristino = 64;

// Writes everything, through interrupted and short writes: `scrivi` makes
// one write(2), `attendi_spazio` waits after EAGAIN until more can be
// written. False when the output failed (errno tells why). Async-signal-safe
// when the two are.
template <class Scrivi, class AttendiSpazio>
bool ScriviTuttoCon(const char* p, std::size_t n, Scrivi scrivi, AttendiSpazio attendi_spazio) {
  while (n > 0) {
    const long scritti = scrivi(p, n);
    if (scritti > 0) {
      p += scritti;
      n -= static_cast<std::size_t>(scritti);
    } else if (scritti < 0 && errno == EINTR) {
      continue;
    } else if (scritti < 0 && errno == EAGAIN) {
      attendi_spazio();
    } else {
      return false;  // the terminal is gone: nothing more can be shown
    }
  }
  return true;
}

// Waits until `fd` takes more bytes.
void AttendiSpazio(int fd);
// ScriviTuttoCon with write(2) to `fd`. Only async-signal-safe calls.
bool ScriviTutto(int fd, const char* p, std::size_t n);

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

// The terminal on standard output opened once more, on a description of
// the program's own that never blocks, so that a frame the terminal does
// not take keeps no signal out; standard output itself when that cannot be.
void ApriUscitaPropria();
int UscitaTerminale();
bool UscitaPropria();
// The signal mask of now with the signals that kill let through: the wait
// for a terminal to take a frame is where they may end the program.
sigset_t ConFataliAmmessi();

// Ctrl-C from the program's first instruction until the console has the
// keyboard in raw mode: the terminal still makes it SIGINT, which is noted
// as a break instead of ending the program. FineInterruzionePrecoce, once
// raw mode is on, makes SIGINT a signal that kills again and tells whether
// a Ctrl-C came before.
void AttendiInterruzionePrecoce();
bool FineInterruzionePrecoce();

// Standard input, output and error, when closed at start, are opened on
// the null device: no file the program opens later can take their place
// (a data file as the keyboard). A closed input is then an input at its end.
void ApriDescrittoriStandard();

void InstallaGestori();
void RimuoviGestori();

// A change of the terminal's size has come since it was last taken.
bool Ridimensionato();
bool PrelevaRidimensionamento();

// Ctrl-Z: the terminal as it was found, then the process stops as a job
// stopped by its terminal does; when it is continued in the foreground the
// terminal is in the program's settings again and Ripreso() holds. Does
// nothing when the program was started with stops ignored.
void Sospendi();
// The process was continued after a stop (Ctrl-Z, or a stop signal from
// elsewhere): the terminal may show anything now.
bool Ripreso();
bool PrelevaRipresa();

// Long work looks at the keyboard when this says so: at the first call,
// then once every interval. Between two looks a call costs a load, and a
// blocked open or read returns with EINTR at the next tick, so that its
// retry loop can look too.
bool TempoDiSorvegliare();

// The signals that may arrive at any moment (the real-time ones among them).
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
