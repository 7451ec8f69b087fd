// How the program's reader (fast_reader.cpp) finds a line and its fields in
// place: the fields a record is made of, the scans that find them, byte by
// byte over any line, and over bit masks of the line's bytes where the
// processor has SSE2 (every x86-64): one pass sixteen bytes at a time finds
// a line's end and makes the masks of its full stops, its blanks and its
// bytes of 128 or more, and a skip or a search is then a few instructions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/reader.h"
#include "data/text_file.h"

namespace lettura {

// The fields a record is made of.
struct TreCampi {
  std::string_view nome, cognome, data;
};

// The first three fields of line `s` by the scans of `scansione`, one after
// the other; false for a note. The first non-blank character, the last one
// of the line included, opens the first field.
template <class Scansione>
bool CampiInFila(std::string_view s, const Scansione& scansione, TreCampi& campi) {
  std::size_t i = scansione.Salta(0);
  if (i < s.size() && s[i] == CarIdentNota) return false;
  campi.nome = scansione.Prossimo(i);
  campi.cognome = scansione.Prossimo(i);
  campi.data = scansione.Prossimo(i);
  return true;
}

// The first full stop in s[i, fine), or `fine`: eight bytes at a time.
inline std::size_t CercaPunto(std::string_view s, std::size_t i, std::size_t fine) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t k01 = 0x0101010101010101u;
    constexpr std::uint64_t k80 = 0x8080808080808080u;
    while (i + 8 <= fine) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      const std::uint64_t v = w ^ (SeparatoreCampi * k01);
      // The lowest flag is exact; a borrow may only flag bytes above it.
      if (const std::uint64_t punti = (v - k01) & ~v & k80; punti != 0)
        return i + static_cast<std::size_t>(std::countr_zero(punti) / 8);
      i += 8;
    }
  }
  while (i < fine && s[i] != SeparatoreCampi) ++i;
  return i;
}

// The scans of a line, byte by byte (any line). Only positions before
// `ultimo`, where the line's last character begins, are ever scanned, so
// that character never belongs to a field; a field's first character is
// taken as it is, even a full stop. A scan that steps into a character of
// several bytes meets no blank and no full stop there.
struct ScansioneSemplice {
  std::string_view s;
  std::size_t ultimo;
  std::size_t Salta(std::size_t i) const {
    while (i < ultimo && Blank(s[i])) ++i;
    return i;
  }
  // The next field from the 0-based index `i`, left after the field's full
  // stop, or at `ultimo` when the scan reaches it.
  std::string_view Prossimo(std::size_t& i) const {
    i = Salta(i);
    if (i >= ultimo) return s.substr(i, 0);
    const std::size_t inizio = i;
    i = CercaPunto(s, i + 1, ultimo);
    const std::string_view campo = s.substr(inizio, i - inizio);
    if (i < ultimo) ++i;  // the full stop
    return campo;
  }
  bool Campi(TreCampi& campi) const { return CampiInFila(s, *this, campi); }
};

#if defined(__SSE2__)
// The masks of a line of at most 63 bytes, bit k for its byte k: its full
// stops, its blanks (and tabs), its bytes of 128 or more, and among those
// the continuation bytes 80-BF of UTF-8.
struct Maschere {
  std::uint64_t punti = 0, blank = 0, alti = 0, coda = 0;
};

// The masks of a line of 64 to 127 bytes: bit k for its byte k, in two
// words (g++ and clang compute with them as with pairs of 64-bit words).
__extension__ using Maschera128 = unsigned __int128;

// The bits of positions 0 to n - 1, n below the bits of M.
template <class M = std::uint64_t>
constexpr M Primi(std::size_t n) { return (M{1} << n) - 1; }
// The lowest bit set in `m`, which has one.
inline std::size_t PrimoBit(std::uint64_t m) { return static_cast<std::size_t>(std::countr_zero(m)); }
inline std::size_t PrimoBit(Maschera128 m) {
  const auto basso = static_cast<std::uint64_t>(m);
  return basso != 0 ? PrimoBit(basso) : 64 + PrimoBit(static_cast<std::uint64_t>(m >> 64));
}

// Adds the masks of the sixteen bytes `v` at byte `k` of a line, and
// returns the mask of its line ends (FiniRiga16).
inline unsigned AggiungiMaschere(__m128i v, std::size_t k, Maschere& m) {
  const auto maschera = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
  m.punti |= std::uint64_t{maschera(_mm_cmpeq_epi8(v, _mm_set1_epi8(SeparatoreCampi)))} << k;
  m.blank |= std::uint64_t{maschera(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))))} << k;
  m.alti |= std::uint64_t{maschera(v)} << k;
  // Compared as signed bytes.
  m.coda |= std::uint64_t{maschera(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)))} << k;
  return FiniRiga16(v);
}

// The masks of a line of at most 63 bytes, lying with the margin of a
// RigaInPosto after it.
inline Maschere MaschereDi(std::string_view s) {
  Maschere m;
  for (std::size_t k = 0; k < s.size(); k += 16)
    AggiungiMaschere(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k)), k, m);
  m.alti &= Primi(s.size());
  m.coda &= Primi(s.size());
  return m;
}

// The line that begins at `p`, `attesa` bytes waiting there (with the
// margin of a RigaInPosto after them), when its end lies among them within
// its first 64 bytes, and after a CR the next byte too: its length in `n`,
// its masks in `m`, in one pass that both finds its end and makes its
// masks, sixteen bytes at a time: each read begins among the bytes waiting,
// so that it ends in their margin at the latest.
[[gnu::always_inline]] inline bool RigaCorta(const char* p, std::size_t attesa, std::size_t& n, Maschere& m) {
  unsigned fini = 0;
  std::size_t k = 0;
  // Written out four times, each with its own constant shifts.
  const auto sedici = [&](auto da) {
    k = da;
    fini = AggiungiMaschere(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + da)), da, m);
    return fini != 0 || attesa <= da + 16;
  };
  if (!sedici(std::integral_constant<std::size_t, 0>{}) && !sedici(std::integral_constant<std::size_t, 16>{}) &&
      !sedici(std::integral_constant<std::size_t, 32>{}) && !sedici(std::integral_constant<std::size_t, 48>{}))
    return false;
  if (fini == 0) return false;
  n = k + static_cast<std::size_t>(std::countr_zero(fini));
  if (!FineRigaIntera(std::string_view(p, attesa), n)) return false;
  m.alti &= Primi(n);
  m.coda &= Primi(n);
  return true;
}

// The same scans as ScansioneSemplice over the masks of a line of at most
// 63 bytes (nearly all), or with Maschera128 of at most 127.
template <class M = std::uint64_t>
class ScansioneMaschere {
 public:
  static constexpr std::size_t kMassimo = 8 * sizeof(M) - 1;

  ScansioneMaschere(std::string_view s, M punti, M blank, std::size_t ultimo)
      : s_(s), ultimo_(ultimo), punti_(punti & Primi<M>(ultimo_)), blank_(blank & Primi<M>(ultimo_)) {}

  std::size_t Salta(std::size_t i) const {
    if (i >= ultimo_) return i;
    const M pieni = ~blank_ & (~M{0} << i) & Primi<M>(ultimo_);
    return pieni != 0 ? PrimoBit(pieni) : ultimo_;
  }

  std::string_view Prossimo(std::size_t& i) const {
    i = Salta(i);
    if (i >= ultimo_) return {s_.data() + i, 0};
    const std::size_t inizio = i;
    const M dopo = punti_ & (~M{0} << (inizio + 1));
    const std::size_t fine = dopo != 0 ? PrimoBit(dopo) : ultimo_;
    i = dopo != 0 ? fine + 1 : ultimo_;
    return {s_.data() + inizio, fine - inizio};
  }

  // The first three fields; false for a note. In the usual line the first
  // two end at a full stop, the third at one or at the last character, and
  // none begins with a full stop: they are then the stretches from the
  // first non-blank after each of the first two full stops (after none for
  // the first) to the next, all found at once rather than one after the
  // other. Any other line is scanned field by field.
  bool Campi(TreCampi& campi) const {
    const M p1 = punti_, p2 = p1 & (p1 - 1), p3 = p2 & (p2 - 1);
    if (p2 != 0) {
      // The top bit, beyond the last character, stands for no non-blank.
      const M pieni = (~blank_ & Primi<M>(ultimo_)) | M{1} << kMassimo;
      const auto dopo = [](std::size_t k) { return ~M{0} << (k + 1); };
      const std::size_t d1 = PrimoBit(p1), d2 = PrimoBit(p2), d3 = p3 != 0 ? PrimoBit(p3) : ultimo_;
      const std::size_t i1 = PrimoBit(pieni), i2 = PrimoBit(pieni & dopo(d1)), i3 = PrimoBit(pieni & dopo(d2));
      if (i1 < d1 && i2 < d2 && i3 < d3) {
        if (s_[i1] == CarIdentNota) return false;
        const char* const d = s_.data();
        campi = {{d + i1, d1 - i1}, {d + i2, d2 - i2}, {d + i3, d3 - i3}};
        return true;
      }
    }
    return CampiInFila(s_, *this, campi);
  }

 private:
  std::string_view s_;
  std::size_t ultimo_;
  M punti_, blank_;
};
#endif

}  // namespace lettura
