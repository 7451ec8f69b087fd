#include "console/plain_device.h"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "console/descriptors.h"
#include "console/system_date.h"

namespace {

// A key that every key wait of the program takes as any key: not the break
// (3), not the first half of a key without a code (0).
constexpr std::uint8_t kTastoInvio = 13;

// The decimal digits of `n` from `dove` on, then a terminator; no heap, as
// memory may have run out.
void ScriviNumero(int n, char* dove) {
  const auto fine = std::to_chars(dove, dove + 12, n).ptr;
  *fine = 0;
}

bool Bianca(const Cella& c) { return c.car == ' ' && c.segni == 0; }

bool RigaBianca(const Cella* celle) {
  for (int x = 0; x < Screen::kColonne; ++x)
    if (!Bianca(celle[x])) return false;
  return true;
}

}  // namespace

void AccodaRiga(const Cella* celle, std::string& testo) {
  int fine = Screen::kColonne;
  while (fine > 0 && Bianca(celle[fine - 1])) --fine;
  // The row is built in place and appended once: most cells are a plain
  // ASCII character, one byte each, and plain text may run to many rows.
  char riga[Screen::kColonne * kMassimoByteCella + 1];
  char* p = riga;
  for (int x = 0; x < fine; ++x) p = ScriviGlifo(celle[x], p);
  *p++ = '\n';
  testo.append(riga, static_cast<std::size_t>(p - riga));
}

void AccodaSchermo(const Screen& schermo, std::string& testo) {
  int ultima = Screen::kRighe;
  while (ultima > 0 && RigaBianca(&schermo.At(1, ultima))) --ultima;
  for (int y = 1; y <= ultima; ++y) AccodaRiga(&schermo.At(1, y), testo);
}

bool UscitaInTestoSemplice() {
  if (isatty(STDOUT_FILENO) != 1) return true;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

PlainDevice::PlainDevice(int uscita, int errori) : uscita_(uscita), errori_(errori) {
  // Rows that scrolled away and a whole screen fit in together.
  testo_.reserve(2 * kMassimoTestoSchermo);
  ultimo_.reserve(kMassimoTestoSchermo);
  attuale_.reserve(kMassimoTestoSchermo);
  uscite_.reserve(Screen::kRighe);  // the few rows between two looks need no allocation
}

void PlainDevice::Avvia(Screen& schermo) {
  schermo_ = &schermo;
  schermo.Osserva(this);
}

void PlainDevice::Scorre(const Rettangolo& area, const Cella* uscita, std::uint8_t) {
  RigaCelle& riga = uscite_.emplace_back();
  std::copy_n(uscita, area.x2 - area.x1 + 1, &riga[static_cast<std::size_t>(area.x1 - 1)]);
}

void PlainDevice::Svuota() {
  // A failure's own message that cannot be written changes no exit code.
  if (!ScriviTutto(uscita_, testo_.data(), testo_.size()) && errore_scrittura_ == 0 && riga_errore_ == 0)
    errore_scrittura_ = errno;
  testo_.clear();
}

void PlainDevice::FaiSpazio(std::size_t byte) {
  if (testo_.size() + byte > testo_.capacity()) Svuota();
}

void PlainDevice::ScriviRigheUscite() {
  // A failure's rows that scroll away are still its rows.
  if (riga_errore_ > 0) riga_errore_ = std::max(1, riga_errore_ - static_cast<int>(uscite_.size()));
  for (const RigaCelle& riga : uscite_) {
    if (RigaBianca(riga.data())) {
      if (corsa_iniziata_) ++bianche_in_sospeso_;
      continue;
    }
    for (; bianche_in_sospeso_ > 0; --bianche_in_sospeso_) {
      FaiSpazio(1);
      testo_ += '\n';
    }
    FaiSpazio(Screen::kColonne * kMassimoByteCella + 1);
    AccodaRiga(riga.data(), testo_);
    corsa_iniziata_ = true;
  }
  uscite_.clear();
}

void PlainDevice::ScriviSchermo() {
  ScriviRigheUscite();
  corsa_iniziata_ = false;
  bianche_in_sospeso_ = 0;
  attuale_.clear();
  AccodaSchermo(*schermo_, attuale_);
  // The same screen twice is the same thing seen once.
  if (attuale_ != ultimo_) {
    FaiSpazio(attuale_.size());
    testo_ += attuale_;
    ultimo_.swap(attuale_);
  }
  Svuota();
}

void PlainDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  ScriviRigheUscite();
}

void PlainDevice::Attendi(std::uint16_t) { ScriviRigheUscite(); }

bool PlainDevice::TastoInAttesa() {
  ScriviRigheUscite();
  return false;
}

std::uint8_t PlainDevice::LeggiTasto() {
  // What the user would have read before pressing the key.
  ScriviSchermo();
  return kTastoInvio;
}

DataSistema PlainDevice::Oggi() {
  // Nothing waits here, so a run is over in moments: its text is of one
  // day, read once rather than for every row.
  if (!oggi_) oggi_ = DataDelSistema();
  return *oggi_;
}

void PlainDevice::ScriviTesto(std::string_view testo) {
  ScriviRigheUscite();
  FaiSpazio(testo.size());
  if (testo.size() <= testo_.capacity() - testo_.size()) {
    testo_ += testo;
    return;
  }
  // More than the buffer holds (a whole calendar): straight out, in order.
  if (!ScriviTutto(uscita_, testo.data(), testo.size()) && errore_scrittura_ == 0 && riga_errore_ == 0)
    errore_scrittura_ = errno;
}

void PlainDevice::FlussoErrori(Screen& schermo) {
  schermo_ = &schermo;
  if (riga_errore_ > 0) return;
  // What came before the failure (the help text) stays on standard output;
  // a screen not yet written is not written at all.
  ScriviRigheUscite();
  Svuota();
  corsa_iniziata_ = false;
  bianche_in_sospeso_ = 0;
  uscita_ = errori_;
  riga_errore_ = schermo.CursoreRiga();
}

void PlainDevice::ScriviErrore() {
  ScriviRigheUscite();
  // The failure's rows, from the first that holds something.
  int prima = riga_errore_;
  while (prima <= Screen::kRighe && RigaBianca(&schermo_->At(1, prima))) ++prima;
  int ultima = Screen::kRighe;
  while (ultima >= prima && RigaBianca(&schermo_->At(1, ultima))) --ultima;
  for (int y = prima; y <= ultima; ++y) {
    FaiSpazio(Screen::kColonne * kMassimoByteCella + 1);
    AccodaRiga(&schermo_->At(1, y), testo_);
  }
}

void PlainDevice::ScriviFine() {
  if (schermo_ != nullptr) {
    if (riga_errore_ > 0)
      ScriviErrore();
    else
      ScriviSchermo();
  }
  Svuota();
}

int PlainDevice::CodiceFinale(int codice) const {
  if (errore_scrittura_ == 0) return codice;
  // Standard error may be a terminal or the same full disk: the message is
  // tried once, and the exit code says it anyway.
  char messaggio[128] = "Errore #";
  ScriviNumero(errore_scrittura_, messaggio + 8);
  std::strncat(messaggio, dopo_errore_scrittura_, sizeof messaggio - 2 - std::strlen(messaggio));
  std::strcat(messaggio, "\n");
  ScriviTutto(errori_, messaggio, std::strlen(messaggio));
  return kCodiceErroreScrittura;
}

void PlainDevice::Termina(int codice) {
  ScriviFine();
  std::exit(CodiceFinale(codice));
}
