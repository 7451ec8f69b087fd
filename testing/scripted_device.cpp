/*
 * Plays a scripted console on a virtual clock. Timed keys wait in a queue until the clock reaches
 * them; waits, polls, blocking reads and Avanza move it, the first two at the pace Cadenza gives.
 * Each read copies the screen last handed to Avvia or Mostra, which is held by pointer and so must
 * outlive the reads. Tones, waits and frames are logged with the clock's time for the test to look
 * at afterwards.
 */
#include "testing/scripted_device.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "console/clock.h"

ScriptedDevice::ScriptedDevice() = default;

void ScriptedDevice::TastoAlTempo(double ms, std::uint8_t code) {
  const std::int64_t ns = std::llround(ms * 1e6);
  // Going in after equal times keeps keys given for one moment in the order they were scripted,
  // and the front is the next key due.
  const auto dopo = std::upper_bound(tasti_.begin(), tasti_.end(), ns,
                                     [](std::int64_t t, const TastoProgrammato& k) { return t < k.ns; });
  tasti_.insert(dopo, {ns, code});
}

void ScriptedDevice::Tasti(std::string_view codes, double ms) {
  for (const char c : codes) TastoAlTempo(ms, static_cast<std::uint8_t>(c));
}

void ScriptedDevice::TastoAllaLettura(int n, std::uint8_t code) { per_lettura_.emplace_back(n, code); }

void ScriptedDevice::ImpostaOggi(std::uint16_t anno, std::uint8_t mese, std::uint8_t giorno) {
  oggi_ = {anno, mese, giorno};
}

const std::vector<Tono>& ScriptedDevice::Toni() const {
  if (tono_in_corso_) toni_.back().durata_ms = Adesso() - toni_.back().inizio_ms;
  return toni_;
}

void ScriptedDevice::Avvia(Screen& schermo) { schermo_ = &schermo; }

void ScriptedDevice::TrovaCursore(Screen& schermo) {
  if (cursore_iniziale_) schermo.PosizionaCursore(cursore_iniziale_->first, cursore_iniziale_->second);
}

void ScriptedDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  quadri_.push_back(Adesso());
}

void ScriptedDevice::ChiudiTono() {
  if (!tono_in_corso_) return;
  toni_.back().durata_ms = Adesso() - toni_.back().inizio_ms;
  tono_in_corso_ = false;
}

void ScriptedDevice::Suona(std::uint16_t hz) {
  // ChiudiTono writes to the last entry, so it has to run before the new tone is added.
  ChiudiTono();
  toni_.push_back({hz, Adesso(), 0});
  tono_in_corso_ = true;
}

void ScriptedDevice::Silenzio() { ChiudiTono(); }

// The virtual clock sleeps at once: a wait or a poll moves it to the moment
// the console's pace gives.

void ScriptedDevice::Attendi(std::uint16_t ms) {
  attese_.push_back({Adesso(), ms});
  adesso_ = std::max(adesso_, cadenza_.Attesa(adesso_, ms * kNsAlMs));
}

bool ScriptedDevice::TastoDisponibile() const { return !tasti_.empty() && tasti_.front().ns <= adesso_; }

bool ScriptedDevice::TastoInAttesa() {
  ++poll_;
  adesso_ = std::max(adesso_, cadenza_.Poll(adesso_));
  if (TastoDisponibile()) return true;
  cadenza_.PollVuoto();
  return false;
}

std::uint8_t ScriptedDevice::LeggiTasto() {
  ++letture_;
  cadenza_.Riparti();
  if (schermo_) schermi_.push_back(*schermo_);
  // A key tied to this read's number comes before the timed queue and leaves it untouched, and the
  // clock does not move for it.
  const auto programmato = std::find_if(per_lettura_.begin(), per_lettura_.end(),
                                        [&](const auto& p) { return p.first == letture_; });
  if (programmato != per_lettura_.end()) return programmato->second;
  if (tasti_.empty())
    throw std::logic_error("ReadKey with no key left in the script (read " + std::to_string(letture_) + ")");
  // A blocking read waits on the virtual clock for the next key.
  adesso_ = std::max(adesso_, tasti_.front().ns);
  const std::uint8_t code = tasti_.front().code;
  tasti_.pop_front();
  return code;
}

bool ScriptedDevice::Interruzione() {
  // A break typed after other keys is not queued behind them.
  for (std::size_t i = 0; i < tasti_.size() && tasti_[i].ns <= adesso_; ++i) {
    if (tasti_[i].code != 3) continue;
    // The keys typed before the break go with it: with a, b, 3 and c all due, just c stays.
    tasti_.erase(tasti_.begin(), tasti_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return true;
  }
  return false;
}

void ScriptedDevice::Termina(int codice) {
  ChiudiTono();
  throw FineProcesso{codice};
}
