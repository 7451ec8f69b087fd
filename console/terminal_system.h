// What the terminal device asks of the operating system, each a thin call
// (the program's restore, signals and watch are console/terminal_control.h):
// the real calls by default, a script in tests (a virtual clock, writes that
// fail, keys that come at given times).
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

class SistemaTerminale {
 public:
  virtual ~SistemaTerminale() = default;

  virtual std::int64_t Adesso();             // the console's clock, in ns
  virtual void DormiFinoA(std::int64_t istante);
  // write(2) to the terminal on standard output: the bytes taken, or -1 and
  // errno. A terminal that has stopped reading keeps no signal that kills
  // out, here or in the wait for room after EAGAIN.
  virtual long ScriviUscita(const char* byte, std::size_t n);
  // After EAGAIN: waits until the terminal takes more bytes (true) or, with
  // `tastiera`, until keys are there to read (false).
  virtual bool AttendiScrivibile(bool tastiera);
  // Waits at most `attesa_ns` (negative: for ever) for bytes from the
  // keyboard; a resize of the terminal ends the wait. > 0: bytes are there.
  virtual int AttendiTastiera(std::int64_t attesa_ns);
  // read(2) from standard input: the bytes read, 0 at its end, or -1 and errno.
  virtual long Leggi(char* byte, std::size_t n);

  // Standard input as a terminal: its settings, when it is one, and
  // changed.
  virtual bool TastieraTerminale(termios& impostazioni);
  virtual void ImpostaTastiera(const termios& impostazioni);
  virtual bool SchermoTerminale();
  virtual bool Misura(int& righe, int& colonne);
  virtual const char* Term();
};

// The real operating system.
SistemaTerminale& SistemaReale();
