// A text file read line by line with the line-end, end-of-data and status
// rules of the birthday file, each line handed out as its bytes are stored
// (for the reader, data/reader.h, which reads their characters and states
// the rest). Strictly streaming: memory stays the same whatever the size of
// the file or the length of a line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/byte_source.h"
#include "data/text.h"

// The bytes that end a line (a CR, a CR LF, an LF) and the data (Ctrl-Z).
inline constexpr char kCR = 13;
inline constexpr char kLF = 10;
inline constexpr char kCtrlZ = 26;

// Whether byte `c` ends a line (a CR, an LF) or the data (a Ctrl-Z): the
// one place where this is decided.
constexpr bool FineDiRiga(char c) { return c == kCR || c == kLF || c == kCtrlZ; }

#if defined(__SSE2__)
// The mask of the bytes among sixteen that FineDiRiga takes, for a scan
// sixteen bytes at a time.
inline unsigned FiniRiga16(__m128i v) {
  const __m128i fini = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCR)), _mm_cmpeq_epi8(v, _mm_set1_epi8(kLF))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(kCtrlZ)));
  return static_cast<unsigned>(_mm_movemask_epi8(fini));
}
#endif

// The high bit of each of the eight bytes of `w` that FineDiRiga takes, the
// first byte at the word's low end (a little-endian load), for a scan eight
// bytes at a time. A borrow may flag more bytes above the lowest one
// flagged, so only the lowest flag is exact.
constexpr std::uint64_t FiniRiga8(std::uint64_t w) {
  constexpr std::uint64_t k01 = 0x0101010101010101u;
  constexpr std::uint64_t k80 = 0x8080808080808080u;
  const auto zeri = [](std::uint64_t v) { return (v - k01) & ~v & k80; };
  return zeri(w ^ (kCR * k01)) | zeri(w ^ (kLF * k01)) | zeri(w ^ (kCtrlZ * k01));
}

// The bytes the line end `fine` takes, `dopo` the byte after it (0 when
// there is none): a CR with the LF that follows it, a CR or an LF alone; 0
// for a Ctrl-Z, which ends the data and is never consumed. The one place
// where CR LF is decided.
constexpr std::size_t MisuraFineRiga(char fine, char dopo) {
  if (fine == kCtrlZ) return 0;
  return fine == kCR && dopo == kLF ? 2 : 1;
}

// Whether the line whose end is byte `n` of `byte` has that end whole
// there: after a CR, the byte that may be its LF too.
constexpr bool FineRigaIntera(std::string_view byte, std::size_t n) {
  return n < byte.size() && (byte[n] != kCR || n + 1 < byte.size());
}

// A line as the reader's one pass takes it, in place in the read buffer
// wherever it can be.
struct RigaInPosto {
  // The 32 bytes after the line can always be read too (what they hold
  // means nothing), so that it can be scanned a register at a time.
  static constexpr std::size_t kMargine = 32;
  std::string_view byte;  // the line's bytes
  // Whether the line holds bytes of 128 or more (UTF-8 sequences or
  // code-page-437 characters, as unicode::LeggiCarattere reads them), left
  // as they are stored for the reader to read.
  bool alti = false;
  bool piena = false;     // it has 255 characters
  bool tagliata = false;  // characters past the 255th were dropped
};

class FileTesto {
 public:
  // Opens for reading; the status is 0 or the errno of the failed open.
  void Apri(const std::string& percorso);
  void Apri(std::unique_ptr<SorgenteByte> sorgente);
  // Opens again at the first character (the status is set, as after Apri).
  void Riapri();
  // The next line for a reader that splits it in place: the bytes of its
  // first 255 characters as they are stored (a valid UTF-8 sequence is one
  // character, every other byte one), the rest and its line end skipped; in
  // the read buffer when it lies whole there (as nearly every line does),
  // otherwise put together.
  RigaInPosto LeggiRigaInPosto();
  // For a reader that takes a line a character at a time: the next `n`
  // bytes not yet consumed, fewer at the end of the file or after a failed
  // read (whose status stays), Ctrl-Z included.
  std::string_view Prossimi(std::size_t n) {
    Disponibili(n);
    return {buffer_ + pos_, std::min(n, fine_ - pos_)};
  }
  // Consumes `n` of the bytes Prossimi gave.
  void Avanza(std::size_t n) { pos_ += n; }
  // Consumes the line end at the read position, which Prossimi or
  // InAttesa showed. After a CR the next byte is awaited, since it may be
  // the CR's LF.
  void SaltaFineRiga() {
    if (buffer_[pos_] == kCR && fine_ - pos_ < 2) Disponibili(2);
    pos_ += MisuraFineRiga(buffer_[pos_], fine_ - pos_ >= 2 ? buffer_[pos_ + 1] : 0);
  }
  // For a reader that finds a line's end in the same pass in which it
  // splits the line: the bytes not yet consumed in the read buffer, from
  // the next line on, the margin of a RigaInPosto after them (empty at the
  // end of the data). Nothing is read unless none is there.
  std::string_view InAttesa() {
    if (pos_ == fine_ || inizio_file_) Disponibili(1);
    return {buffer_ + pos_, fine_ - pos_};
  }
  // Consumes the line of `n` bytes that begins the bytes InAttesa gave and
  // its end, byte `n` of them, which lies there whole (FineRigaIntera): a CR
  // with its LF, an LF, or a Ctrl-Z, which stays.
  void ConsumaRiga(std::size_t n) {
    pos_ += n;
    pos_ += MisuraFineRiga(buffer_[pos_], buffer_[pos_ + 1]);
  }
  // Whether no character remains before the end of the data. A read that
  // fails here answers true and leaves its status.
  bool Fine() {
    stato_ = 0;
    return Carattere() < 0;
  }
  // The status of the last operation: 0 when it succeeded, else the errno
  // of its failure. Reading it resets it to 0.
  int Stato() {
    const int stato = stato_;
    stato_ = 0;
    return stato;
  }

 private:
  // The next byte, not consumed; -1 at the end of the data; -2 on error.
  int Carattere() {
    if (pos_ == fine_ && !Disponibili(1)) return fine_dati_ ? -1 : -2;
    // A Ctrl-Z is never consumed, so the data stays ended however often
    // it is asked.
    const char c = buffer_[pos_];
    return c == kCtrlZ ? -1 : static_cast<unsigned char>(c);
  }
  // Whether at least `n` bytes lie unconsumed in the buffer, reading while
  // they do not and the source gives more.
  bool Disponibili(std::size_t n);
  bool Riempi();
  void Azzera();
  std::string_view RigaComposta(const char* q);
  const char* CopiaFinoASpeciale(const char* p, const char* fine);
  void Aggiungi(const char* byte, std::size_t n);

  std::unique_ptr<SorgenteByte> sorgente_;
  int stato_ = 0;
  bool fine_dati_ = false;
  bool inizio_file_ = true;  // nothing read yet: a byte order mark may come
  std::size_t pos_ = 0, fine_ = 0;
  // The line when it has to be put together: its first 255 characters,
  // and the margin of a RigaInPosto (which also takes a word copied whole
  // past them).
  static constexpr std::size_t kRiga = 255;
  char riga_[4 * kRiga + RigaInPosto::kMargine];
  std::size_t lunghezza_ = 0;  // bytes
  std::size_t caratteri_ = 0;
  bool alti_ = false;          // a byte of 128 or more among them
  bool tagliata_ = false;      // characters past the 255th dropped
  // The read buffer, filled by Riempi only, with the margin of a line read
  // in place (never filled).
  static constexpr std::size_t kBuffer = 64 * 1024;
  char buffer_[kBuffer + RigaInPosto::kMargine];
};
