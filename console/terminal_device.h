// The console on a real terminal: standard input in raw mode for the keys,
// standard output for the cells, restored on every end. How the PC screen
// maps onto a terminal of another size is told at the top of the .cpp.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/tone.h"

class TerminalDevice : public Device {
 public:
  // Without a tone generator the program is silent.
  explicit TerminalDevice(std::unique_ptr<GeneratoreToni> toni = nullptr);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Avvia(Screen& schermo) override;
  void Mostra(Screen& schermo) override;
  void Suona(std::uint16_t hz) override;
  void Silenzio() override;
  void Attendi(std::uint16_t ms) override;
  bool TastoInAttesa() override;
  std::uint8_t LeggiTasto() override;
  bool Interruzione() override;
  bool InterruzioneDuranteLavoro() override;
  DataSistema Oggi() override;
  [[noreturn]] void Termina(int codice) override;

 private:
  // What the terminal shows in the place of one model cell.
  struct Ombra {
    Cella cella;
    bool nota = false;  // false: unknown, whatever is drawn there will do
  };

  // Keyboard.
  // Takes in what the keyboard sent, waiting at most this long (or for ever)
  // for something to come.
  void LeggiPronti(long attesa_ns);
  void ChiudiSeScaduta();
  [[noreturn]] void FineTastiera();
  // Takes in bytes from the keyboard; a Ctrl-Z among them suspends.
  void Accogli(std::string_view byte);
  // After a stop: nothing of what the terminal shows is known.
  void DimenticaTerminale();

  // Time.
  timespec ProssimaScadenza(long ns);

  // Screen.
  void MisuraTerminale();
  void DimenticaOmbra(bool come_vuota);
  void Cancella();
  void RipetiScorrimento(const Screen::Scorrimento& s);
  void DisegnaCelle(const Screen& schermo);
  void Posiziona(int riga, int colonna);
  void ImpostaAttributo(std::uint8_t attr);
  void AggiornaCursore(const Screen& schermo);
  Ombra& OmbraDi(int colonna, int riga) { return ombra_[static_cast<std::size_t>((riga - 1) * Screen::kColonne + colonna - 1)]; }

  std::unique_ptr<GeneratoreToni> toni_;
  DecodificatoreTasti tastiera_;
  timespec scadenza_sequenza_{};  // when a key cut short is given up on
  bool fine_input_ = false;

  std::optional<timespec> scadenza_;  // the running deadline of waits and empty polls

  bool avviato_ = false;
  bool console_linux_ = false;  // TERM=linux: its own cursor-shape sequence
  bool terminale_in_uscita_ = false;
  int righe_ = Screen::kRighe, colonne_ = Screen::kColonne;
  int scarto_ = 0;            // terminal row = model row + scarto_
  bool pulito_ = false;       // the program has cleared the whole screen
  std::array<Ombra, Screen::kColonne * Screen::kRighe> ombra_{};
  std::string quadro_;        // the frame being built, written at once
  int riga_t_ = 0, colonna_t_ = 0;     // the terminal's cursor; 0: unknown
  std::optional<std::uint8_t> attr_t_;  // the terminal's colours; none: unknown
  std::optional<FormaCursore> forma_t_;
  bool cursore_visibile_t_ = true;
  Screen* schermo_ = nullptr;
};
