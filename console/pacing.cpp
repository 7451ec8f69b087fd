/*
 * Attesa and Poll extend one stored deadline through Scadenza; debito_ is the part the next wait
 * takes back.
 */
#include "console/pacing.h"

std::int64_t Cadenza::Scadenza(std::int64_t adesso, std::int64_t ns) {
  if (!in_corso_ || adesso - scadenza_ > kRitardoMassimoNs) {
    scadenza_ = adesso;
    debito_ = 0;
  }
  in_corso_ = true;
  scadenza_ += ns;
  return scadenza_;
}

std::int64_t Cadenza::Attesa(std::int64_t adesso, std::int64_t ns) {
  // An empty poll, then 1 ms, adds 1,000,000 ns, not 1,250,000.
  scadenza_ -= debito_;
  debito_ = 0;
  return Scadenza(adesso, ns);
}

std::int64_t Cadenza::Poll(std::int64_t adesso) {
  const std::int64_t limite = Scadenza(adesso, 0);
  // Spent by this poll, so a later Attesa cannot subtract it.
  debito_ = 0;
  return limite;
}

void Cadenza::PollVuoto() {
  scadenza_ += kPollVuotoNs;
  debito_ = kPollVuotoNs;
}

void Cadenza::Riparti() {
  in_corso_ = false;
  debito_ = 0;
}
