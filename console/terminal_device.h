// The console on a real terminal: standard input in raw mode for the keys,
// standard output for the frames the presenter builds, the waits on the
// console's clock, all restored on every end. The operating system is
// reached through SistemaTerminale, which tests replace.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/keys.h"
#include "console/presenter.h"
#include "console/screen.h"
#include "console/tone.h"

// What the terminal device asks of the operating system: the real calls by
// default, a script in tests (a virtual clock, writes that fail, keys that
// come at given times).
class SistemaTerminale {
 public:
  virtual ~SistemaTerminale() = default;

  virtual std::int64_t Adesso();             // the console's clock, in ns
  virtual void DormiFinoA(std::int64_t istante);
  // write(2) to standard output: the bytes taken, or -1 and errno.
  virtual long Scrivi(const char* byte, std::size_t n);
  virtual void AttendiScrivibile();          // after EAGAIN
  // Waits at most `attesa_ns` (negative: for ever) for bytes from the
  // keyboard; a resize of the terminal ends the wait. > 0: bytes are there.
  virtual int AttendiTastiera(std::int64_t attesa_ns);
  // read(2) from standard input: the bytes read, 0 at its end, or -1 and errno.
  virtual long Leggi(char* byte, std::size_t n);

  // Standard input as a terminal: its settings, when it is one; the
  // program's own (raw mode), kept to be taken again after a stop.
  virtual bool TastieraTerminale(termios& impostazioni);
  virtual void ImpostaTastiera(const termios& impostazioni);
  virtual bool SchermoTerminale();
  virtual bool Misura(int& righe, int& colonne);
  virtual const char* Term();

  // The restore of every end (see console/restore.h).
  virtual void InstallaRipristino(const termios* originale);
  virtual void ByteRipristino(std::string_view byte);
  virtual void Ripristina();  // the normal end's restore; the settings are then forgotten
  virtual void RimuoviRipristino();
  virtual bool Ridimensionato();
  virtual bool PrelevaRidimensionamento();

  // Job control and the watch of long work (see console/restore.h).
  virtual void Sospendi();
  virtual bool Ripreso();
  virtual bool PrelevaRipresa();
  virtual bool TempoDiSorvegliare();
};

class TerminalDevice : public Device {
 public:
  // Without a tone generator the program is silent; without a system, the
  // real one.
  explicit TerminalDevice(std::unique_ptr<GeneratoreToni> toni = nullptr, SistemaTerminale* sistema = nullptr);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Avvia(Screen& schermo) override;
  void TrovaCursore(Screen& schermo) override;
  void Mostra(Screen& schermo) override;
  void Suona(std::uint16_t hz) override;
  void Silenzio() override;
  void Attendi(std::uint16_t ms) override;
  bool TastoInAttesa() override;
  bool TastoPronto() override;
  std::int64_t Orologio() override { return s_->Adesso(); }
  std::uint8_t LeggiTasto() override;
  bool Interruzione() override;
  bool InterruzioneDuranteLavoro() override;
  DataSistema Oggi() override;
  [[noreturn]] void Termina(int codice) override;

  // How long the rest of a key's sequence may take after its Esc.
  static constexpr std::int64_t kAttesaSequenzaNs = 50'000'000;
  // How long an empty keyboard poll waits: 2000 of them make half a second.
  static constexpr std::int64_t kPollVuotoNs = 250'000;
  // How often the keyboard is looked at for a break between outputs.
  static constexpr std::int64_t kOcchiataNs = 1'000'000;
  // How far empty polls in a row may run ahead of the clock.
  static constexpr std::int64_t kAnticipoMassimoNs = 1'000'000'000;
  // How long the terminal has to report where its cursor is.
  static constexpr std::int64_t kAttesaPosizioneNs = 200'000'000;
  // A wait that starts this late after the previous one ended starts afresh.
  static constexpr std::int64_t kRitardoMassimoNs = 50'000'000;
  // Half the period of the blink a terminal that does not blink is given.
  static constexpr std::int64_t kFaseLampeggioNs = 250'000'000;

 private:
  // Keyboard.
  // Takes in what the keyboard sent, waiting at most this long (negative:
  // for ever) for something to come.
  void LeggiPronti(std::int64_t attesa_ns);
  void Accogli(std::string_view byte);
  void RinunciaPosizione();
  void ChiudiSeScaduta();
  [[noreturn]] void FineTastiera();
  void TogliPosizioneInArrivo();
  // Gives bytes to the key decoder; a Ctrl-Z among them suspends.
  void AlDecodificatore(std::string_view byte);
  // Back from a stop, or a resize: the whole screen drawn anew.
  void Ridisegna();

  // Time.
  std::int64_t ProssimaScadenza(std::int64_t ns);
  void RaggiungiIPoll();

  void Invia(std::string_view byte);
  void MisuraTerminale();

  std::unique_ptr<GeneratoreToni> toni_;
  SistemaTerminale* s_;
  Presenter presenter_;
  bool tastiera_terminale_ = false;  // keys from a terminal in raw mode, not from a file
  DecodificatoreTasti tastiera_;
  std::int64_t scadenza_sequenza_ = 0;  // when a key cut short is given up on
  bool fine_input_ = false;

  // The cursor position report: asked for at start, waited for only when
  // text must appear before the first clear.
  bool posizione_chiesta_ = false;
  std::int64_t scadenza_posizione_ = 0;
  std::string arrivati_;  // bytes held while the report may be among them
  bool posizione_avuta_ = false;
  bool posizione_da_togliere_ = false;  // from the keys, whenever it comes
  int riga_trovata_ = 0, colonna_trovata_ = 0;

  // The running deadline of waits and empty polls, and the last empty
  // poll's share of it, not waited yet.
  bool scadenza_in_corso_ = false;
  std::int64_t scadenza_ = 0;
  std::int64_t debito_ = 0;
  std::int64_t ultima_occhiata_ = INT64_MIN / 2;  // the last look for a break
  // Empty polls answered ahead of the clock, up to the last one's moment.
  bool poll_in_anticipo_ = false;
  std::int64_t ultimo_poll_ = 0;

  bool avviato_ = false;
  bool terminale_in_uscita_ = false;
  Screen* schermo_ = nullptr;
};
