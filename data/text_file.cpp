#include "data/text_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/crt.h"
#include "data/converting_source.h"
#include "text/utf8.h"

namespace {

// A byte that ends a line or the data, or that may begin a UTF-8 sequence.
bool Speciale(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || FineDiRiga(c);
}

constexpr std::uint64_t k80 = 0x8080808080808080u;
// Eight bytes are looked at as one word where the first byte is the word's
// low end, so that the lowest flag found is the first special byte.
constexpr bool kOttoByteAllaVolta = std::endian::native == std::endian::little;

// The high bit of each special byte of a word (little-endian): 128 or more,
// or a line end (FiniRiga8). Only the lowest flag is exact.
std::uint64_t Speciali(std::uint64_t w) { return (w & k80) | FiniRiga8(w); }

// The first special byte from `p` on, or `fine`.
const char* CercaSpeciale(const char* p, const char* fine) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has SSE2 (every x86-64).
  for (; fine - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (const unsigned m = FiniRiga16(v) | static_cast<unsigned>(_mm_movemask_epi8(v)); m != 0)
      return p + std::countr_zero(m);
  }
#endif
  if constexpr (kOttoByteAllaVolta) {
    for (; fine - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (const std::uint64_t s = Speciali(w); s != 0) return p + std::countr_zero(s) / 8;
    }
  }
  while (p < fine && !Speciale(*p)) ++p;
  return p;
}

// The first byte from `p` on that ends a line or the data, or `fine`; and
// in `alti` whether a byte of 128 or more comes before it.
const char* CercaFineRiga(const char* p, const char* fine, bool& alti) {
  unsigned visti = 0;
#if defined(__SSE2__)
  for (; fine - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto alti16 = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (const unsigned m = FiniRiga16(v); m != 0) {
      const int k = std::countr_zero(m);
      alti = (visti | (alti16 & ((1u << k) - 1))) != 0;
      return p + k;
    }
    visti |= alti16;
  }
#endif
  while (p < fine && !FineDiRiga(*p)) visti |= static_cast<unsigned char>(*p++) & 0x80u;
  alti = visti != 0;
  return p;
}

// How many characters the bytes of `s` are (a valid UTF-8 sequence one,
// every other byte one).
std::size_t Caratteri(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const LetturaUtf8 letta = LeggiUtf8(s.substr(i));
    i += letta.valida ? letta.byte : 1;
  }
  return n;
}

}  // namespace

void FileTesto::Azzera() {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  inizio_file_ = true;
}

void FileTesto::Apri(const std::string& percorso) {
  Azzera();
  sorgente_ = SorgenteDati(ApriSorgenteFile(percorso, stato_), CodificaDati);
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
  Sorveglia();  // a break ends even an endless file
  const std::size_t resto = fine_ - pos_;
  std::memmove(buffer_, buffer_ + pos_, resto);
  pos_ = 0;
  fine_ = resto;
  const long letti = sorgente_->Leggi(buffer_ + fine_, kBuffer - fine_);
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

RigaInPosto FileTesto::LeggiRigaInPosto() {
  stato_ = 0;
  if (pos_ == fine_ && !Disponibili(1)) return {};  // end of the data, or a failed read
  const char* inizio = buffer_ + pos_;
  const char* fine = buffer_ + fine_;
  bool alti = false;
  const char* q = CercaFineRiga(inizio, fine, alti);
  // The usual line: it ends in the buffer (after a CR, the byte that may be
  // its LF is there too), so it is read in place. With bytes of 128 or
  // more, it stays in place when it has at most 255 bytes, and so at most
  // 255 characters.
  const auto n = static_cast<std::size_t>(q - inizio);
  if (FineRigaIntera({inizio, static_cast<std::size_t>(fine - inizio)}, n)) {
    if (!alti || n <= kRiga) {
      pos_ = static_cast<std::size_t>(q - buffer_);
      SaltaFineRiga();
      const std::string_view riga(inizio, alti ? n : std::min(n, kRiga));
      // 255 bytes with bytes of 128 or more are 255 characters when none
      // of them makes a UTF-8 sequence.
      const bool piena = alti ? n == kRiga && Caratteri(riga) == kRiga : n >= kRiga;
      return {riga, alti, piena, !alti && n > kRiga};
    }
  }
  alti_ = false;
  tagliata_ = false;
  const std::string_view riga = RigaComposta(CercaSpeciale(inizio, fine));
  return {riga, alti_, caratteri_ == kRiga, tagliata_};
}

void FileTesto::Aggiungi(const char* byte, std::size_t n) {
  if (n > kRiga - caratteri_) tagliata_ = true;
  n = std::min(n, kRiga - caratteri_);
  std::memcpy(riga_ + lunghezza_, byte, n);
  lunghezza_ += n;
  caratteri_ += n;
}

// Copies the bytes from `p` on to the line, as far as the first special
// byte, and returns it (or `fine`). Whole words are copied while they fit
// in the line's room; past its 255th character the bytes are only scanned.
const char* FileTesto::CopiaFinoASpeciale(const char* p, const char* fine) {
  if constexpr (kOttoByteAllaVolta) {
    while (fine - p >= 8 && caratteri_ < kRiga) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::memcpy(riga_ + lunghezza_, &w, 8);
      if (const std::uint64_t s = Speciali(w); s != 0) {
        const auto prima = static_cast<std::size_t>(std::countr_zero(s) / 8);
        if (prima > kRiga - caratteri_) tagliata_ = true;
        const auto k = std::min(prima, kRiga - caratteri_);
        lunghezza_ += k;
        caratteri_ += k;
        return p + std::countr_zero(s) / 8;
      }
      if (kRiga - caratteri_ < 8) tagliata_ = true;
      const std::size_t k = std::min<std::size_t>(8, kRiga - caratteri_);
      if (k < 8) tagliata_ = true;
      lunghezza_ += k;
      caratteri_ += k;
      p += 8;
    }
  }
  const char* q = CercaSpeciale(p, fine);
  Aggiungi(p, static_cast<std::size_t>(q - p));
  return q;
}

// Any other line, put together in riga_ as it is stored, across reads,
// however long: its first 255 characters, a valid UTF-8 sequence one of
// them and every other byte one. `q` is the first special byte from pos_.
std::string_view FileTesto::RigaComposta(const char* q) {
  lunghezza_ = 0;
  caratteri_ = 0;
  Aggiungi(buffer_ + pos_, static_cast<std::size_t>(q - (buffer_ + pos_)));
  for (;;) {
    pos_ = static_cast<std::size_t>(q - buffer_);
    if (pos_ < fine_) {
      const auto b = static_cast<unsigned char>(*q);
      if (b < 0x80) {
        SaltaFineRiga();
        break;
      }
      // A sequence may go on in the next read: its bytes are awaited.
      if (const std::size_t attesi = LunghezzaUtf8(b); fine_ - pos_ < attesi) Disponibili(attesi);
      const LetturaUtf8 letta = LeggiUtf8({buffer_ + pos_, fine_ - pos_});
      const std::size_t n = letta.valida ? letta.byte : 1;
      if (caratteri_ < kRiga) {
        std::memcpy(riga_ + lunghezza_, buffer_ + pos_, n);
        lunghezza_ += n;
        ++caratteri_;
        alti_ = true;
      } else {
        tagliata_ = true;
      }
      pos_ += n;
    }
    if (pos_ == fine_ && !Disponibili(1)) break;  // the data ended, or a read failed
    q = CopiaFinoASpeciale(buffer_ + pos_, buffer_ + fine_);
  }
  return {riga_, lunghezza_};
}
