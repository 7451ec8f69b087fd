// The program's signals: those that kill restore the terminal first
// (console/restore.h) and then end the process; job control (a stop hands
// the terminal back as it was found and stops the sound process too, a
// continuation takes both again); a resize noted; the signal mask that
// keeps signals out of the middle of a frame.
#pragma once

#include <csignal>

void InstallaGestori();
void RimuoviGestori();

// Ctrl-C from the program's first instruction until the console has the
// keyboard in raw mode: the terminal still makes it SIGINT, which is noted
// as a break instead of ending the program. FineInterruzionePrecoce, once
// raw mode is on, makes SIGINT a signal that kills again and tells whether
// a Ctrl-C came before.
void AttendiInterruzionePrecoce();
bool FineInterruzionePrecoce();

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

// The signals that may arrive at any moment (the real-time ones among them).
sigset_t Asincroni();
// The signal mask of now with the signals that kill let through: the wait
// for a terminal to take a frame is where they may end the program.
sigset_t ConFataliAmmessi();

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
