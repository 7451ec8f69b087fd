// The terminal's keyboard: the bytes read from standard input, decoded to
// PC key codes as they come, with the time a key's sequence is given to
// complete, Ctrl-Z, the end of input, and the terminal's answer to where its
// cursor is.
//
// A lone Esc is told from the start of a key's sequence by waiting 50 ms
// for the rest. Ctrl-Z from a terminal is never a key: it suspends the
// program, as the terminal's own Ctrl-Z would if raw mode did not keep it
// from the terminal. When the keyboard is gone for good (a hang-up, or
// standard input at its end) no key can ever come.
//
// Where the cursor was. The answer to the start's question is taken out of
// the keys whenever it comes. While it is waited for (at most 200 ms after
// the question) the keys typed meanwhile are held back: none is read, and
// no break is seen, until the answer is in or its time is over.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "console/terminal_control.h"
#include "console/terminal_system.h"

class Tastiera {
 public:
  // How long the rest of a key's sequence may take after its Esc.
  static constexpr std::int64_t kAttesaSequenzaNs = 50'000'000;
  // How long the terminal has to say where its cursor is.
  static constexpr std::int64_t kAttesaPosizioneNs = 200'000'000;

  Tastiera(SistemaTerminale& sistema, ControlloTerminale& controllo) : sistema_(sistema), controllo_(controllo) {}

  // Keys from a terminal in raw mode (a Ctrl-Z suspends), not from a file.
  void DaTerminale(bool si) { da_terminale_ = si; }
  bool DaTerminale() const { return da_terminale_; }
  // The terminal has just been asked where its cursor is.
  void PosizioneChiesta();
  // Waits, no longer than the terminal was given, for its answer.
  std::optional<PosizioneCursore> AttendiPosizione();
  // At the end: an answer still on its way is waited for as long as the
  // start would have, and taken in, so that it never reaches the shell as
  // typed text.
  void TogliPosizioneInArrivo();

  // Takes in what the keyboard sent, waiting at most this long (negative:
  // for ever) for something to come.
  void LeggiPronti(std::int64_t attesa_ns);
  // A key's sequence cut short whose time is over is decided on what came.
  void ChiudiSeScaduta();
  // Whether the bytes end in a key cut short (not counting keys held back),
  // and until when it may complete.
  bool InSospeso() const { return !trattieni_ && decodificatore_.InSospeso(); }
  std::int64_t ScadenzaSequenza() const { return scadenza_sequenza_; }
  void ChiudiSequenza() { decodificatore_.ChiudiSequenza(); }
  // Standard input has ended: no key will ever come.
  bool Finita() const { return finita_; }

  // The key codes, as DecodificatoreTasti gives them, but none while keys
  // are held back.
  bool Vuoto() const { return trattieni_ || decodificatore_.Vuoto(); }
  std::uint8_t Preleva() { return decodificatore_.Preleva(); }
  bool TogliFinoAInterruzione() { return !trattieni_ && decodificatore_.TogliFinoAInterruzione(); }
  // A break that came another way: Ctrl-C before raw mode, as SIGINT.
  void AggiungiInterruzione() { decodificatore_.Aggiungi("\x03"); }
  bool ConInterruzione() const { return !trattieni_ && decodificatore_.ConInterruzione(); }

 private:
  // The answer is no longer waited for: the keys held back are let through.
  void Rilascia();
  // Gives bytes to the key decoder; a Ctrl-Z among them suspends.
  void AlDecodificatore(std::string_view byte);

  SistemaTerminale& sistema_;
  ControlloTerminale& controllo_;
  DecodificatoreTasti decodificatore_;
  bool da_terminale_ = false;
  std::int64_t scadenza_sequenza_ = 0;  // when a key cut short is given up on
  bool finita_ = false;
  bool trattieni_ = false;              // the answer is waited for: keys wait too
  std::int64_t scadenza_posizione_ = 0;  // until when
};
