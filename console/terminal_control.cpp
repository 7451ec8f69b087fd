/*
 * Passes the terminal device's requests on to the process-wide restore, signal and watch
 * functions; the object has no state of its own, since what it changes is shared with the signal
 * handlers.
 */
#include "console/terminal_control.h"

#include <unistd.h>

#include "console/descriptors.h"
#include "console/restore.h"
#include "console/signals.h"
#include "console/watch.h"

ControlloTerminale& ControlloReale() {
  static ControlloTerminale controllo;
  return controllo;
}

void ControlloTerminale::InstallaRipristino(const termios* originale) {
  if (originale != nullptr) SalvaTermios(STDIN_FILENO, *originale);
  if (isatty(STDOUT_FILENO) == 1) ApriUscitaPropria();
  // Last, because from here on a fatal signal runs the restore, which needs the settings saved
  // above.
  InstallaGestori();
}

void ControlloTerminale::TermiosGrezzo(const termios& grezzo) { SalvaTermiosGrezzo(grezzo); }
void ControlloTerminale::ByteRipristino(std::string_view byte) { ImpostaByteRipristino(byte); }

void ControlloTerminale::Ripristina() {
  RipristinaTerminale();
  DimenticaTermios();
}

void ControlloTerminale::RimuoviRipristino() { RimuoviGestori(); }
bool ControlloTerminale::InterruzionePrecoce() { return FineInterruzionePrecoce(); }
// Without the :: the method would call itself without end, as would the others below that share a
// free function's name.
bool ControlloTerminale::Ridimensionato() { return ::Ridimensionato(); }
bool ControlloTerminale::PrelevaRidimensionamento() { return ::PrelevaRidimensionamento(); }
void ControlloTerminale::Sospendi() { ::Sospendi(); }
bool ControlloTerminale::Ripreso() { return ::Ripreso(); }
bool ControlloTerminale::PrelevaRipresa() { return ::PrelevaRipresa(); }
bool ControlloTerminale::TempoDiSorvegliare() { return ::TempoDiSorvegliare(); }
