#include "console/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

void Tastiera::PosizioneChiesta() {
  decodificatore_.AttendiPosizione();
  trattieni_ = true;
  scadenza_posizione_ = sistema_.Adesso() + kAttesaPosizioneNs;
}

void Tastiera::Rilascia() {
  if (!trattieni_) return;
  trattieni_ = false;
  // A key cut short among the keys held back has its whole time from now.
  if (decodificatore_.InSospeso()) scadenza_sequenza_ = sistema_.Adesso() + kAttesaSequenzaNs;
}

std::optional<PosizioneCursore> Tastiera::AttendiPosizione() {
  while (trattieni_ && decodificatore_.PosizioneInArrivo()) {
    const std::int64_t resto = scadenza_posizione_ - sistema_.Adesso();
    if (resto <= 0 || finita_) break;
    LeggiPronti(resto);
  }
  Rilascia();
  return decodificatore_.Posizione();
}

void Tastiera::TogliPosizioneInArrivo() {
  // An end that read no key (a read error just after the frame) may come
  // before the answer.
  while (decodificatore_.PosizioneInArrivo() && !finita_) {
    const std::int64_t resto = scadenza_posizione_ - sistema_.Adesso();
    LeggiPronti(std::max<std::int64_t>(resto, 0));
    if (resto <= 0) break;
  }
}

void Tastiera::AlDecodificatore(std::string_view byte) {
  // Keys from a file: a 26 there is the key, not a stop that no shell's job
  // control would ever continue; and all of a sequence is there at once.
  if (!da_terminale_) {
    decodificatore_.Aggiungi(byte);
    return;
  }
  // Several Ctrl-Z read at once (typed while the program was busy) are one
  // stop, as at the terminal, where the first stops the job and the others
  // find it stopped.
  bool sospendi = false;
  for (auto z = byte.find('\x1a'); z != std::string_view::npos; z = byte.find('\x1a')) {
    decodificatore_.Aggiungi(byte.substr(0, z));
    byte.remove_prefix(z + 1);
    sospendi = true;
  }
  decodificatore_.Aggiungi(byte);
  if (sospendi) controllo_.Sospendi();
  if (decodificatore_.InSospeso()) scadenza_sequenza_ = sistema_.Adesso() + kAttesaSequenzaNs;
}

void Tastiera::LeggiPronti(std::int64_t attesa_ns) {
  if (trattieni_) {
    // Keys held back while the answer may still come wait no longer than it.
    const std::int64_t resto = scadenza_posizione_ - sistema_.Adesso();
    if (resto <= 0) {
      Rilascia();
      if (!Vuoto()) return;  // what was held back is keys to take now
    } else if (attesa_ns < 0 || attesa_ns > resto) {
      attesa_ns = resto;
    }
  }
  if (finita_) {
    // Input at its end is always "ready": wait by the clock instead.
    if (attesa_ns > 0) sistema_.DormiFinoA(sistema_.Adesso() + attesa_ns);
    return;
  }
  const int pronti = sistema_.AttendiTastiera(attesa_ns);
  if (pronti <= 0) return;  // nothing, or a resize came first
  char buf[256];
  long n;
  do {
    n = sistema_.Leggi(buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n <= 0) {
    finita_ = true;
    Rilascia();
    return;
  }
  AlDecodificatore(std::string_view(buf, static_cast<std::size_t>(n)));
  if (trattieni_ && (!decodificatore_.PosizioneInArrivo() || sistema_.Adesso() >= scadenza_posizione_)) Rilascia();
}

void Tastiera::ChiudiSeScaduta() {
  if (InSospeso() && sistema_.Adesso() >= scadenza_sequenza_) decodificatore_.ChiudiSequenza();
}
