// What the terminal device asks of the program's own state around the
// terminal: the restore of every end (console/restore.h), the signals and
// job control (console/signals.h), the watch of long work
// (console/watch.h). The real ones by default; a script in tests, where a
// stop must not stop the test and no handler may be installed.
#pragma once

#include <termios.h>

#include <string_view>

class ControlloTerminale {
 public:
  virtual ~ControlloTerminale() = default;

  // The restore of every end, installed with the signals' handlers; the
  // keyboard's settings at start when it is a terminal.
  virtual void InstallaRipristino(const termios* originale);
  // The program's own settings (raw mode), taken again after a stop.
  virtual void TermiosGrezzo(const termios& grezzo);
  virtual void ByteRipristino(std::string_view byte);
  virtual void Ripristina();  // the normal end's restore; the settings are then forgotten
  virtual void RimuoviRipristino();
  // Once raw mode is on: whether Ctrl-C came before it.
  virtual bool InterruzionePrecoce();

  virtual bool Ridimensionato();
  virtual bool PrelevaRidimensionamento();
  virtual void Sospendi();
  virtual bool Ripreso();
  virtual bool PrelevaRipresa();
  virtual bool TempoDiSorvegliare();
};

// The program's real restore, signals and watch.
ControlloTerminale& ControlloReale();
