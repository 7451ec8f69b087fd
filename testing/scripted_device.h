// A console device for tests: a virtual clock that waits advance at once,
// keys scripted ahead, a log of every tone and wait, a snapshot of the screen
// at every key read, and the end of the process as an exception.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/pacing.h"
#include "console/screen.h"

// Thrown where the real process would end.
struct FineProcesso {
  int codice;
};

struct Tono {
  std::uint16_t hz;
  double inizio_ms;
  double durata_ms;  // until Silenzio or the next Suona
  friend bool operator==(const Tono&, const Tono&) = default;
};

struct Attesa {
  double inizio_ms;
  std::uint16_t ms;
};

class ScriptedDevice : public Device {
 public:
  // How long an empty keyboard poll takes on the virtual clock: waited at
  // the next poll, or taken into the next wait when one comes first. The
  // waits and polls keep the terminal's own pace (console/pacing.h).
  static constexpr double kPollVuotoMs = static_cast<double>(Cadenza::kPollVuotoNs) / 1e6;

  ScriptedDevice();

  // Scripting.
  void TastoAlTempo(double ms, std::uint8_t code);  // waiting from that time on
  void Tasti(std::string_view codes, double ms = 0);  // each byte a key code
  void TastoAllaLettura(int n, std::uint8_t code);    // returned by the nth ReadKey (1-based)
  void ImpostaOggi(std::uint16_t anno, std::uint8_t mese, std::uint8_t giorno);
  void ImpostaOggi(const DataSistema& oggi) { oggi_ = oggi; }
  // From this time of the virtual clock on, today is `oggi`: a run that
  // passes midnight.
  void OggiDalTempo(double ms, const DataSistema& oggi) {
    cambio_oggi_ = {std::llround(ms * 1e6), oggi};
  }
  void CursoreIniziale(int colonna, int riga) { cursore_iniziale_ = {colonna, riga}; }
  // Time that passes in work that waits for nothing (a long read).
  void Avanza(double ms) { adesso_ += std::llround(ms * 1e6); }

  // What happened.
  double Adesso() const { return InMs(adesso_); }
  const std::vector<Tono>& Toni() const;  // a tone still sounding has its length so far
  const std::vector<Attesa>& Attese() const { return attese_; }
  const std::vector<Screen>& SchermiAlleLetture() const { return schermi_; }
  int Letture() const { return letture_; }
  int Poll() const { return poll_; }
  // When each frame was shown, in ms of the virtual clock.
  const std::vector<double>& Quadri() const { return quadri_; }
  bool Suonando() const { return tono_in_corso_; }

  // Device.
  void Avvia(Screen& schermo) override;
  void TrovaCursore(Screen& schermo) override;
  void Mostra(Screen& schermo) override;
  void Suona(std::uint16_t hz) override;
  void Silenzio() override;
  void Attendi(std::uint16_t ms) override;
  bool TastoInAttesa() override;
  bool TastoPronto() override { return TastoDisponibile(); }
  std::uint8_t LeggiTasto() override;
  bool Interruzione() override;
  DataSistema Oggi() override {
    if (cambio_oggi_ && adesso_ >= cambio_oggi_->first) oggi_ = cambio_oggi_->second;
    return oggi_;
  }
  // Frames are timed by the virtual clock, so their count is the same on
  // every run.
  std::int64_t Orologio() override { return adesso_; }
  [[noreturn]] void Termina(int codice) override;

 private:
  struct TastoProgrammato {
    std::int64_t ns;
    std::uint8_t code;
  };
  static double InMs(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }
  void ChiudiTono();
  bool TastoDisponibile() const;

  std::int64_t adesso_ = 0;  // the virtual clock, in ns as the console's
  Cadenza cadenza_;
  std::deque<TastoProgrammato> tasti_;
  std::vector<std::pair<int, std::uint8_t>> per_lettura_;
  mutable std::vector<Tono> toni_;
  bool tono_in_corso_ = false;
  std::vector<Attesa> attese_;
  std::vector<Screen> schermi_;
  const Screen* schermo_ = nullptr;
  int letture_ = 0;
  int poll_ = 0;
  std::vector<double> quadri_;
  DataSistema oggi_{2026, 12, 22};
  std::optional<std::pair<std::int64_t, DataSistema>> cambio_oggi_;
  std::optional<std::pair<int, int>> cursore_iniziale_;
};
