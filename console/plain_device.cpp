#include "console/plain_device.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/restore.h"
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

bool Bianca(const Cella& c) { return c.car == ' ' || c.car == 0; }

bool RigaBianca(const Cella* celle) {
  for (int x = 0; x < Screen::kColonne; ++x)
    if (!Bianca(celle[x])) return false;
  return true;
}

}  // namespace

void AccodaRiga(const Cella* celle, std::string& testo) {
  int fine = Screen::kColonne;
  while (fine > 0 && Bianca(celle[fine - 1])) --fine;
  for (int x = 0; x < fine; ++x) testo += cp437::Utf8(celle[x].car);
  testo += '\n';
}

void AccodaSchermo(const Screen& schermo, std::string& testo) {
  int ultima = Screen::kRighe;
  while (ultima > 0 && RigaBianca(&schermo.At(1, ultima))) --ultima;
  for (int y = 1; y <= ultima; ++y) AccodaRiga(&schermo.At(1, y), testo);
}

PlainDevice::PlainDevice(int uscita) : uscita_(uscita) {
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
  if (!ScriviTutto(uscita_, testo_.data(), testo_.size()) && errore_scrittura_ == 0) errore_scrittura_ = errno;
  testo_.clear();
}

void PlainDevice::ScriviRigheUscite() {
  for (const RigaCelle& riga : uscite_) {
    if (RigaBianca(riga.data())) {
      if (corsa_iniziata_) ++bianche_in_sospeso_;
      continue;
    }
    for (; bianche_in_sospeso_ > 0; --bianche_in_sospeso_) {
      if (testo_.size() + 1 > testo_.capacity()) Svuota();
      testo_ += '\n';
    }
    if (testo_.size() + Screen::kColonne * 3 + 1 > testo_.capacity()) Svuota();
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
    if (testo_.size() + attuale_.size() > testo_.capacity()) Svuota();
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
  // Nothing waits here, so a run is over in moments: the listing is of one
  // day, read once rather than for every row.
  if (!oggi_) oggi_ = DataDelSistema();
  return *oggi_;
}

void PlainDevice::ScriviFine() {
  if (schermo_ != nullptr) ScriviSchermo();
  Svuota();
}

int PlainDevice::CodiceFinale(int codice) const {
  if (errore_scrittura_ == 0) return codice;
  // Standard error may be a terminal or the same full disk: the message is
  // tried once, and the exit code says it anyway.
  char messaggio[64] = "Errore #";
  ScriviNumero(errore_scrittura_, messaggio + 8);
  std::strcat(messaggio, " durante la scrittura dell'elenco\n");
  ScriviTutto(STDERR_FILENO, messaggio, std::strlen(messaggio));
  return kCodiceErroreScrittura;
}

void PlainDevice::Termina(int codice) {
  ScriviFine();
  std::exit(CodiceFinale(codice));
}
