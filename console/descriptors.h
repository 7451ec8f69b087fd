// The standard descriptors: opened on the null device when closed at
// start, the terminal's output opened once more on a description of the
// program's own, and the loop that writes everything through interrupted
// and short writes.
#pragma once

#include <cerrno>
#include <cstddef>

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

// Standard input, output and error, when closed at start, are opened on
// the null device: no file the program opens later can take their place
// (a data file as the keyboard). A closed input is then an input at its end.
void ApriDescrittoriStandard();

// The terminal on standard output opened once more, on a description of
// the program's own that never blocks, so that a frame the terminal does
// not take keeps no signal out; standard output itself when that cannot be.
// ChiudiUscitaPropria goes back to standard output.
void ApriUscitaPropria();
void ChiudiUscitaPropria();
// Where the frames and the restore are written; async-signal-safe.
int UscitaTerminale();
bool UscitaPropria();
