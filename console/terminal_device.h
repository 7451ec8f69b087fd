// The console on a real terminal: standard input in raw mode for the keys,
// standard output for the frames the presenter builds, the waits on the
// console's clock, all restored on every end. The operating system is
// reached through SistemaTerminale, the program's restore, signals and
// watch through ControlloTerminale; tests replace both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/presenter.h"
#include "console/screen.h"
#include "console/terminal_control.h"
#include "console/terminal_system.h"
#include "sound/tone.h"

class TerminalDevice : public Device {
 public:
  // Without a tone generator the program is silent; without a system or a
  // control, the real ones.
  explicit TerminalDevice(std::unique_ptr<GeneratoreToni> toni = nullptr, SistemaTerminale* sistema = nullptr,
                          ControlloTerminale* controllo = nullptr);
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
  // The time the program stands at: empty polls answered ahead of the
  // clock count as made when their moments come.
  std::int64_t Orologio() override {
    const std::int64_t adesso = sistema_->Adesso();
    return poll_in_anticipo_ && ultimo_poll_ > adesso ? ultimo_poll_ : adesso;
  }
  std::uint8_t LeggiTasto() override;
  bool Interruzione() override;
  bool InterruzioneDuranteLavoro() override;
  DataSistema Oggi() override;
  [[noreturn]] void Termina(int codice) override;

  // Half the period of the blink a terminal that does not blink is given.
  static constexpr std::int64_t kFaseLampeggioNs = 250'000'000;
  // How far empty polls in a row may run ahead of the clock.
  static constexpr std::int64_t kAnticipoMassimoNs = 1'000'000'000;
  // How often the keyboard is looked at for a break between outputs.
  static constexpr std::int64_t kOcchiataNs = 1'000'000;

 private:
  // No key can ever come: the end of a hang-up.
  [[noreturn]] void FineTastiera();
  // The keys come from a terminal and its read has reported it gone. (Keys
  // from a file that has ended end the program only when one is waited for.)
  bool TerminaleChiuso() const { return tastiera_.Finita() && tastiera_.DaTerminale(); }
  // Back from a stop, or a resize: the whole screen drawn anew.
  void Ridisegna();
  // Sleeps, watching the keyboard, until the moment of the last of the
  // empty polls answered ahead of the clock.
  void RaggiungiIPoll();
  // Sends a frame the presenter has built, or just its restore when empty.
  void Consegna(const std::string& quadro);

  // Sends bytes whole; `ripristino`, the restore that goes with them, is the
  // one a signal finds while the terminal has taken only part of them.
  // False when they were given up: the terminal has stopped reading and a
  // break came meanwhile.
  bool Invia(std::string_view byte, std::string_view ripristino = {});
  void RipristinoDopoTaglio(std::string_view resto, std::string_view ripristino);
  void MisuraTerminale();

  std::unique_ptr<GeneratoreToni> toni_;
  SistemaTerminale* sistema_;
  ControlloTerminale* controllo_;
  Presenter presenter_;
  std::string taglio_;  // the restore after a frame cut short
  RegistroModifiche modifiche_;  // what the model tells of its changes
  Tastiera tastiera_;
  Cadenza cadenza_;
  // Empty polls answered ahead of the clock, up to the last one's moment.
  bool poll_in_anticipo_ = false;
  std::int64_t ultimo_poll_ = 0;
  std::int64_t ultima_occhiata_ = INT64_MIN / 2;  // the last look for a break
  bool avviato_ = false;
  // A break came while a frame waited for a terminal that reads no more:
  // the end is on its way, and such a terminal is given nothing more.
  bool interrotto_in_uscita_ = false;
  bool terminale_in_uscita_ = false;
  Screen* schermo_ = nullptr;
};
