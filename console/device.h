// The outside world of the console: what shows the screen, sounds the tones,
// waits, reads the keyboard, knows the date and ends the process. The
// terminal implements it for real, plain text when the output is not a
// terminal; tests use a scripted one.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/clock.h"
#include "console/screen.h"
#include "sound/tone.h"

struct DataSistema {
  std::uint16_t anno;
  std::uint8_t mese;    // 1..12
  std::uint8_t giorno;  // 1..31
};

class Device {
 public:
  virtual ~Device() = default;

  // Called once when the console starts.
  virtual void Avvia(Screen& schermo) = 0;
  // Called at most once, before the first operation that shows something
  // or reads the cursor, unless the whole screen was cleared first: the
  // device may place the model's cursor where its own cursor stands.
  virtual void TrovaCursore(Screen&) {}
  // Mirrors the model. Called at the moments the user can see: before every
  // wait, key read, tone and end, and within 20 ms of any change; not before
  // a key read that finds a key already waiting (the user has typed past
  // what is drawn). A device that must know of scrolls, clears and bells
  // watches the model (OsservatoreSchermo) from Avvia on.
  virtual void Mostra(Screen& schermo) = 0;
  // Whether a change must also show within 20 ms when no moment comes (a
  // long read, a slow page). A device that shows nothing between moments
  // (plain text) says no, and the console then reads no clock per change.
  virtual bool MostraEntroUnTempo() const { return true; }
  // The clock those 20 ms are measured by, in nanoseconds.
  virtual std::int64_t Orologio() { return OrologioAdesso(); }

  virtual void Suona(std::uint16_t hz) = 0;  // Udibile(hz); replaces any tone
  virtual void Silenzio() = 0;
  virtual void Attendi(std::uint16_t ms) = 0;

  // Whether a key code is waiting; a poll that finds none waits a moment,
  // so that about 2000 empty polls take half a second.
  virtual bool TastoInAttesa() = 0;
  // Whether a key code is waiting or on its way (an Esc whose sequence may
  // follow), taking in what the keyboard sent without waiting.
  virtual bool TastoPronto() = 0;
  // The next key code, waiting as long as it takes. Keys without a code
  // arrive as 0 followed by their scan code.
  virtual std::uint8_t LeggiTasto() = 0;
  // Whether the user asked to break (Ctrl-C, code 3) before any waiting
  // key that follows; if so the request and what precedes it are used up.
  virtual bool Interruzione() = 0;
  // The same for long work that waits for nothing (reading a file), called
  // again and again: a device may look at the keyboard only every so often,
  // so that a call costs next to nothing.
  virtual bool InterruzioneDuranteLavoro() { return Interruzione(); }

  virtual DataSistema Oggi() = 0;

  // Whether the device writes text to be read (a pipe, a file) rather than
  // showing a screen to be looked at: nobody turns a page there and nothing
  // blinks, so a program may write its output as text (ScriviTesto).
  virtual bool Testuale() const { return false; }
  // UTF-8 text written out as it is, after everything that went out before
  // it. Called only when Testuale() holds.
  virtual void ScriviTesto(std::string_view /*testo*/) {}
  // What the screen shows from the cursor's row on, from now to the end,
  // goes where failures go (standard error) on a device that has such a
  // place; what went out before stays where it went.
  virtual void FlussoErrori(Screen&) {}

  // Ends the process with this exit code, leaving the screen as it is.
  [[noreturn]] virtual void Termina(int codice) = 0;
};
