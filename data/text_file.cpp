#include "data/text_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "data/utf8_decoder.h"

namespace {

constexpr std::size_t kMassimoRiga = TipoRiga::kCapacita;

// A byte that ends a line or the data, or that may begin a UTF-8 sequence.
bool Speciale(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || b == 13 || b == 10 || b == 26;
}

// The first special byte from `p` on, or `fine`; eight bytes at a time.
const char* CercaSpeciale(const char* p, const char* fine) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t k01 = 0x0101010101010101u;
    constexpr std::uint64_t k80 = 0x8080808080808080u;
    // The high bit of each zero byte of `v`; above the lowest zero byte a
    // borrow may flag more, so only the lowest flag is exact.
    const auto zeri = [](std::uint64_t v) { return (v - k01) & ~v & k80; };
    while (fine - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t speciali = (w & k80) | zeri(w ^ (13 * k01)) | zeri(w ^ (10 * k01)) | zeri(w ^ (26 * k01));
      if (speciali != 0) return p + std::countr_zero(speciali) / 8;
      p += 8;
    }
  }
  while (p < fine && !Speciale(*p)) ++p;
  return p;
}

}  // namespace

void FileTesto::Azzera() {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  inizio_file_ = true;
}

void FileTesto::Apri(const std::string& percorso) {
  Azzera();
  sorgente_ = ApriSorgenteFile(percorso, stato_);
}

void FileTesto::Apri(std::unique_ptr<SorgenteByte> sorgente) {
  Azzera();
  sorgente_ = std::move(sorgente);
  stato_ = sorgente_ ? 0 : EBADF;
}

void FileTesto::Riapri() {
  Azzera();
  stato_ = sorgente_ ? sorgente_->Riavvolgi() : EBADF;
}

// The buffer fill, the one place where the source is read. The bytes not
// yet consumed (the start of a character that this read completes) move to
// the front, and the read goes on after them.
bool FileTesto::Riempi() {
  if (!sorgente_) {
    stato_ = EBADF;
    return false;
  }
  const std::size_t resto = fine_ - pos_;
  std::memmove(buffer_, buffer_ + pos_, resto);
  pos_ = 0;
  fine_ = resto;
  const long letti = sorgente_->Leggi(buffer_ + fine_, sizeof buffer_ - fine_);
  if (letti < 0) {
    stato_ = static_cast<int>(-letti);
    return false;
  }
  if (letti == 0) {
    fine_dati_ = true;
    return false;
  }
  fine_ += static_cast<std::size_t>(letti);
  return true;
}

bool FileTesto::Disponibili(std::size_t n) {
  static constexpr char kBom[] = "\xEF\xBB\xBF";
  // At the start of the file the first three bytes are awaited, however
  // many reads bring them, to see whether they are a byte order mark.
  while (fine_ - pos_ < n || inizio_file_) {
    if (fine_dati_ || stato_ != 0 || !Riempi()) {
      inizio_file_ = false;
      return fine_ - pos_ >= n;
    }
    if (inizio_file_) {
      const std::size_t visti = std::min<std::size_t>(fine_ - pos_, 3);
      if (std::memcmp(buffer_ + pos_, kBom, visti) != 0) {
        inizio_file_ = false;
      } else if (visti == 3) {
        pos_ += 3;
        inizio_file_ = false;
      }
    }
  }
  return true;
}

void FileTesto::FineRiga(char c) {
  if (c == kCtrlZ) return;  // it ends the data and is never consumed
  ++pos_;
  if (c == kCR && Carattere() == kLF) ++pos_;
}

std::string_view FileTesto::LeggiRiga() {
  stato_ = 0;
  if (pos_ == fine_ && !Disponibili(1)) return {};  // end of the data, or a failed read
  const char* inizio = buffer_ + pos_;
  const char* fine = buffer_ + fine_;
  const char* q = CercaSpeciale(inizio, fine);
  // The usual line: it ends in the buffer (after a CR, the byte that may be
  // its LF is there too) and holds nothing to decode. It is read in place.
  if (q < fine && static_cast<unsigned char>(*q) < 0x80 && (*q != kCR || q + 1 < fine)) {
    pos_ = static_cast<std::size_t>(q - buffer_);
    FineRiga(*q);
    return {inizio, std::min<std::size_t>(static_cast<std::size_t>(q - inizio), kMassimoRiga)};
  }
  return RigaComposta(q);
}

// Any other line, put together in riga_: decoded, across reads, however
// long. Scanning starts again at `q`, the first special byte from pos_.
std::string_view FileTesto::RigaComposta(const char* q) {
  riga_.Svuota();
  for (;;) {
    riga_.Aggiungi(std::string_view(buffer_ + pos_, static_cast<std::size_t>(q - (buffer_ + pos_))));
    pos_ = static_cast<std::size_t>(q - buffer_);
    if (pos_ < fine_) {
      const auto b = static_cast<unsigned char>(*q);
      if (b < 0x80) {
        FineRiga(*q);
        break;
      }
      // A sequence may go on in the next read: its bytes are awaited.
      if (b >= 0xC2 && b <= 0xF4) Disponibili(b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2);
      const auto* p = reinterpret_cast<const unsigned char*>(buffer_ + pos_);
      char32_t c = 0;
      if (const int n = SequenzaUtf8(p, fine_ - pos_, c); n > 0) {
        if (riga_.size() < kMassimoRiga) riga_ += Cp437Di(c).view();
        pos_ += static_cast<std::size_t>(n);
      } else {
        riga_ += static_cast<char>(b);
        ++pos_;
      }
    }
    if (pos_ == fine_ && !Disponibili(1)) break;  // the data ended, or a read failed
    q = CercaSpeciale(buffer_ + pos_, buffer_ + fine_);
  }
  return riga_.view();
}

void FileTesto::LeggiRiga(TipoRiga& riga) { riga.Assegna(LeggiRiga()); }
