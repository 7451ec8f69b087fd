#include "data/text_file.h"

#include <cerrno>
#include <cstring>

#include "console/crt.h"

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

}  // namespace

void FileTesto::Apri(const std::string& percorso) {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  sorgente_ = ApriSorgenteFile(percorso, stato_);
}

void FileTesto::Apri(std::unique_ptr<SorgenteByte> sorgente) {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  sorgente_ = std::move(sorgente);
  stato_ = sorgente_ ? 0 : EBADF;
}

void FileTesto::Riapri() {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  stato_ = sorgente_ ? sorgente_->Riavvolgi() : EBADF;
}

bool FileTesto::Riempi() {
  pos_ = fine_ = 0;
  if (!sorgente_) {
    stato_ = EBADF;
    return false;
  }
  Sorveglia();  // a break ends even an endless file
  const long letti = sorgente_->Leggi(buffer_, sizeof buffer_);
  if (letti < 0) {
    stato_ = static_cast<int>(-letti);
    return false;
  }
  if (letti == 0) {
    fine_dati_ = true;
    return false;
  }
  fine_ = static_cast<std::size_t>(letti);
  return true;
}

int FileTesto::Carattere() {
  if (pos_ == fine_) {
    if (fine_dati_) return -1;
    if (!Riempi()) return fine_dati_ ? -1 : -2;
  }
  // A Ctrl-Z is never consumed, so the data stays ended however often
  // it is asked.
  const char c = buffer_[pos_];
  return c == kCtrlZ ? -1 : static_cast<unsigned char>(c);
}

bool FileTesto::Fine() {
  stato_ = 0;
  return Carattere() < 0;
}

void FileTesto::LeggiRiga(TipoRiga& riga) {
  stato_ = 0;
  riga.Svuota();
  // Whole stretches of the buffer at a time: a line is what comes before
  // the first CR, cut at a Ctrl-Z; the line text keeps what fits of it.
  for (;;) {
    if (pos_ == fine_ && Carattere() < 0) return;  // end of the data, or a failed read
    const char* inizio = buffer_ + pos_;
    const std::size_t disponibili = fine_ - pos_;
    const auto* cr = static_cast<const char*>(std::memchr(inizio, kCR, disponibili));
    const std::size_t tratto = cr ? static_cast<std::size_t>(cr - inizio) : disponibili;
    if (const auto* z = static_cast<const char*>(std::memchr(inizio, kCtrlZ, tratto))) {
      const auto prima = static_cast<std::size_t>(z - inizio);
      riga.Aggiungi(std::string_view(inizio, prima));
      pos_ += prima;
      return;
    }
    riga.Aggiungi(std::string_view(inizio, tratto));
    pos_ += tratto;
    if (cr) {
      Consuma();
      if (Carattere() == kLF) Consuma();
      return;
    }
  }
}

int FileTesto::Stato() {
  const int stato = stato_;
  stato_ = 0;
  return stato;
}
