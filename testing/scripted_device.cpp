#include "testing/scripted_device.h"

#include <algorithm>
#include <stdexcept>

ScriptedDevice::ScriptedDevice() = default;

void ScriptedDevice::TastoAlTempo(double ms, std::uint8_t code) {
  const auto dopo = std::upper_bound(tasti_.begin(), tasti_.end(), ms,
                                     [](double t, const TastoProgrammato& k) { return t < k.ms; });
  tasti_.insert(dopo, {ms, code});
}

void ScriptedDevice::Tasti(std::string_view codes, double ms) {
  for (const char c : codes) TastoAlTempo(ms, static_cast<std::uint8_t>(c));
}

void ScriptedDevice::TastoAllaLettura(int n, std::uint8_t code) { per_lettura_.emplace_back(n, code); }

void ScriptedDevice::ImpostaOggi(std::uint16_t anno, std::uint8_t mese, std::uint8_t giorno) {
  oggi_ = {anno, mese, giorno};
}

const std::vector<Tono>& ScriptedDevice::Toni() const {
  if (tono_in_corso_) toni_.back().durata_ms = adesso_ - toni_.back().inizio_ms;
  return toni_;
}

void ScriptedDevice::Avvia(Screen& schermo) { schermo_ = &schermo; }

void ScriptedDevice::TrovaCursore(Screen& schermo) {
  if (cursore_iniziale_) schermo.PosizionaCursore(cursore_iniziale_->first, cursore_iniziale_->second);
}

void ScriptedDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  schermo.AzzeraModifiche();
}

void ScriptedDevice::ChiudiTono() {
  if (!tono_in_corso_) return;
  toni_.back().durata_ms = adesso_ - toni_.back().inizio_ms;
  tono_in_corso_ = false;
}

void ScriptedDevice::Suona(std::uint16_t hz) {
  ChiudiTono();
  toni_.push_back({hz, adesso_, 0});
  tono_in_corso_ = true;
}

void ScriptedDevice::Silenzio() { ChiudiTono(); }

void ScriptedDevice::Attendi(std::uint16_t ms) {
  attese_.push_back({adesso_, ms});
  debito_ = 0;  // the last empty poll's moment is inside this wait
  adesso_ += ms;
}

std::optional<std::size_t> ScriptedDevice::PrimoDisponibile() const {
  if (!tasti_.empty() && tasti_.front().ms <= adesso_) return 0;
  return std::nullopt;
}

bool ScriptedDevice::TastoInAttesa() {
  ++poll_;
  adesso_ += debito_;
  debito_ = 0;
  if (PrimoDisponibile()) return true;
  debito_ = kPollVuotoMs;
  return false;
}

std::uint8_t ScriptedDevice::LeggiTasto() {
  ++letture_;
  debito_ = 0;
  if (schermo_) schermi_.push_back(*schermo_);
  const auto programmato = std::find_if(per_lettura_.begin(), per_lettura_.end(),
                                        [&](const auto& p) { return p.first == letture_; });
  if (programmato != per_lettura_.end()) return programmato->second;
  if (tasti_.empty())
    throw std::logic_error("ReadKey with no key left in the script (read " + std::to_string(letture_) + ")");
  // A blocking read waits on the virtual clock for the next key.
  adesso_ = std::max(adesso_, tasti_.front().ms);
  const std::uint8_t code = tasti_.front().code;
  tasti_.pop_front();
  return code;
}

bool ScriptedDevice::Interruzione() {
  // A break typed after other keys is not queued behind them.
  for (std::size_t i = 0; i < tasti_.size() && tasti_[i].ms <= adesso_; ++i) {
    if (tasti_[i].code != 3) continue;
    tasti_.erase(tasti_.begin(), tasti_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return true;
  }
  return false;
}

void ScriptedDevice::Termina(int codice) {
  ChiudiTono();
  throw FineProcesso{codice};
}
