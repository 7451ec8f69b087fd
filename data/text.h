// Fixed-capacity texts: a name or field (TipoFrase, 40 columns) and a
// line (TipoRiga, 255 characters). Assigning or appending beyond the
// capacity keeps the beginning and drops the rest; no heap is ever used.
//
// A TipoRiga holds the program's own texts, a byte a character. A TipoFrase
// holds what the screen shows in a field: a name read from the data file,
// the file name, or a text of the program; it counts columns as the screen
// takes them (unicode.h: a character with its marks one, a wide character
// two), so a field never leaves the columns the screen gives it, and keeps
// at most 255 bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/unicode.h"
#include "text/utf8.h"

// Names are upper-cased in the letters a-z only: every other byte,
// code-page-437 letters included, stays as typed.
constexpr char Maiuscola(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// How a text's capacity counts: a byte a character, or screen columns.
enum class Misura { kByte, kColonne };

template <std::size_t N, Misura M = Misura::kByte>
class Testo {
  static_assert(N > 0 && N <= 255);

 public:
  static constexpr std::size_t kCapacita = N;
  // The bytes it can hold.
  static constexpr std::size_t kByte = M == Misura::kByte ? N : 255;

  constexpr Testo() = default;
  constexpr Testo(std::string_view s) { Assegna(s); }  // NOLINT: texts convert freely, as in the program
  template <std::size_t K, Misura L>
  constexpr Testo(const Testo<K, L>& t) { Assegna(t.view()); }  // NOLINT

  constexpr void Assegna(std::string_view s) {
    lunghezza_ = 0;
    Aggiungi(s);
  }
  constexpr void Aggiungi(std::string_view s) {
    std::size_t n = std::min(s.size(), kByte - lunghezza_);
    if constexpr (M == Misura::kColonne) n = QuantoEntra(s);
    std::copy_n(s.data(), n, byte_.data() + lunghezza_);
    lunghezza_ = static_cast<std::uint8_t>(lunghezza_ + n);
  }
  constexpr void Aggiungi(char c) { Aggiungi(std::string_view(&c, 1)); }
  // For a caller that has measured `s` against the capacity itself: its
  // bytes, as far as the text holds bytes.
  constexpr void AssegnaMisurato(std::string_view s) {
    lunghezza_ = static_cast<std::uint8_t>(std::min(s.size(), kByte));
    std::copy_n(s.data(), lunghezza_, byte_.data());
  }
  constexpr Testo& operator+=(std::string_view s) {
    Aggiungi(s);
    return *this;
  }
  constexpr Testo& operator+=(char c) {
    Aggiungi(c);
    return *this;
  }
  constexpr void Svuota() { lunghezza_ = 0; }
  // For a caller that writes the characters itself, through begin(): the
  // text's length becomes n, at most N.
  constexpr void ImpostaLunghezza(std::size_t n) { lunghezza_ = static_cast<std::uint8_t>(n < N ? n : N); }

  constexpr std::size_t size() const { return lunghezza_; }
  constexpr bool empty() const { return lunghezza_ == 0; }
  constexpr char operator[](std::size_t i) const { return byte_[i]; }  // 0-based
  constexpr char& operator[](std::size_t i) { return byte_[i]; }
  constexpr std::string_view view() const { return {byte_.data(), lunghezza_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  constexpr const char* begin() const { return byte_.data(); }
  constexpr const char* end() const { return byte_.data() + lunghezza_; }
  constexpr char* begin() { return byte_.data(); }
  constexpr char* end() { return byte_.data() + lunghezza_; }

  friend constexpr bool operator==(const Testo& a, const Testo& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const Testo& a, std::string_view b) { return a.view() == b; }

 private:
  // How many bytes of `s` fit after the text in columns: whole characters
  // with their marks (read as unicode::LeggiCarattere reads them), as far
  // as N columns and the bytes the text holds.
  constexpr std::size_t QuantoEntra(std::string_view s) const {
    const std::size_t spazio = kByte - lunghezza_;
    std::size_t colonne = 0;
    bool ascii = true;
    for (std::size_t i = 0; i < lunghezza_; ++i) ascii = ascii && static_cast<unsigned char>(byte_[i]) < 0x80;
    if (ascii) {
      colonne = lunghezza_;
      bool ascii_s = true;
      for (const char b : s) ascii_s = ascii_s && static_cast<unsigned char>(b) < 0x80;
      if (ascii_s) return std::min({s.size(), N - std::min(colonne, N), spazio});
    } else {
      colonne = static_cast<std::size_t>(unicode::Colonne(view()));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t k = 1;
      const char32_t c = unicode::LeggiCarattere(p + i, s.size() - i, k);
      // Every cell takes a column: none yet, no cell a mark could join.
      const int w = unicode::ColonneDi(c, colonne == 0);
      if (colonne + static_cast<std::size_t>(w) > N || i + k > spazio) break;
      colonne += static_cast<std::size_t>(w);
      i += k;
    }
    return i;
  }

  std::array<char, kByte> byte_{};
  std::uint8_t lunghezza_ = 0;
};

using TipoFrase = Testo<40, Misura::kColonne>;
using TipoRiga = Testo<255>;

// The bytes of 128 or more among 64 bytes of a text, bit k for byte k, and
// among those the continuation bytes 80-BF.
struct MaschereAlti {
  std::uint64_t alti = 0, coda = 0;
};

// Whether the text `byte` is kept as written in a TipoFrase: every byte of
// 128 or more is one of a two- or three-byte UTF-8 sequence of a character
// that unicode::ColonneStabili keeps as it is (letters of the Latin, Greek,
// Cyrillic, Hebrew and Arabic scripts, Chinese and Japanese characters).
// Such a text is its own NFC; its first 40 columns end at byte `taglio`.
// The one statement of this rule, for AssegnaLetto and the program's reader.
//
// `maschere(w)` gives the MaschereAlti of the 64 bytes from byte w on (none
// beyond the text), so that only the characters of several bytes are
// looked at. A text of up to 64 bytes of two-byte letters only, or of
// three-byte characters only, is checked in a loop of its own over their
// leads, its columns counted from the masks; any other, or one of more than
// 40 columns, one character after the other.
template <class Maschere>
[[gnu::always_inline]] inline bool TenutoComeScritto(std::string_view byte, std::size_t& taglio,
                                                     const Maschere& maschere) {
  constexpr std::size_t kColonne = TipoFrase::kCapacita;
  const auto* const p = reinterpret_cast<const unsigned char*>(byte.data());
  const std::size_t n = byte.size();
  taglio = n;
  if (n <= 64) {
    const MaschereAlti m = maschere(0);
    const std::uint64_t testa = m.alti & ~m.coda;
    int tutti = 1;  // every character kept: 1, else 0
    std::size_t colonne = n;
    bool un_tipo = true;
    if (m.coda == testa << 1) {
      // Each lead's continuation byte after it; the look-up by the two
      // bytes finds 0 for a lead that begins no two-byte character.
      for (std::uint64_t l = testa; l != 0; l &= l - 1) {
        const unsigned char* const c = p + __builtin_ctzll(l);
        tutti &= unicode::ColonneStabiliDueByte(static_cast<std::uint16_t>(c[0] | c[1] << 8));
        --colonne;
      }
    } else if (m.coda == (testa << 1 | testa << 2)) {
      for (std::uint64_t l = testa; l != 0; l &= l - 1) {
        const unsigned char* const c = p + __builtin_ctzll(l);
        const int v = unicode::ColonneStabili(char32_t{c[0] & 0x0Fu} << 12 | char32_t{c[1] & 0x3Fu} << 6 | (c[2] & 0x3Fu));
        tutti &= static_cast<int>(LunghezzaUtf8(c[0]) == 3 && SecondoUtf8(c[0], c[1]) && v != 0);
        colonne = colonne - 2 + static_cast<std::size_t>(v == 2);
      }
    } else {
      un_tipo = false;
    }
    if (un_tipo) {
      if (tutti == 0) return false;
      if (colonne <= kColonne) return true;
    }
  }
  std::size_t colonne = 0, i = 0;  // the columns of the bytes before i
  const auto ascii = [&](std::size_t fino) {
    colonne += fino - i;
    if (taglio == n && colonne > kColonne) taglio = fino - (colonne - kColonne);
  };
  for (std::size_t w = 0; w < n; w += 64) {
    std::uint64_t m = maschere(w).alti;
    // The bytes of a sequence begun in the window before.
    if (i > w) m &= ~std::uint64_t{0} << (i - w);
    for (; m != 0; m &= m - 1) {
      const std::size_t k = w + static_cast<std::size_t>(__builtin_ctzll(m));
      if (k < i) continue;
      ascii(k);
      const unsigned char b = p[k];
      const std::size_t lunghezza = LunghezzaUtf8(b);
      std::size_t larghezza = 0;
      if (lunghezza == 2) {
        if (k + 2 > n || !SeguitoUtf8(p[k + 1])) return false;
        larghezza = static_cast<std::size_t>(unicode::ColonneStabiliDueByte(static_cast<std::uint16_t>(b | p[k + 1] << 8)));
      } else if (lunghezza == 3) {
        if (k + 3 > n || !SecondoUtf8(b, p[k + 1]) || !SeguitoUtf8(p[k + 2])) return false;
        larghezza = static_cast<std::size_t>(
            unicode::ColonneStabili(char32_t{b & 0x0Fu} << 12 | char32_t{p[k + 1] & 0x3Fu} << 6 | (p[k + 2] & 0x3Fu)));
      }
      if (larghezza == 0) return false;
      if (taglio == n && colonne + larghezza > kColonne) taglio = k;
      colonne += larghezza;
      i = k + lunghezza;
    }
  }
  ascii(n > i ? n : i);
  return true;
}

// The MaschereAlti of the 64 bytes of `byte` from byte w on, made one byte
// at a time.
inline MaschereAlti MaschereDiAlti(std::string_view byte, std::size_t w) {
  MaschereAlti m;
  for (std::size_t k = 0; k < 64 && w + k < byte.size(); ++k) {
    const auto b = static_cast<unsigned char>(byte[w + k]);
    m.alti |= static_cast<std::uint64_t>(b >> 7) << k;
    m.coda |= static_cast<std::uint64_t>(SeguitoUtf8(b)) << k;
  }
  return m;
}

// The same, the masks made from the text's bytes.
inline bool TenutoComeScritto(std::string_view byte, std::size_t& taglio) {
  return TenutoComeScritto(byte, taglio, [&](std::size_t w) { return MaschereDiAlti(byte, w); });
}

// A text read from outside the program (a field of the data file, the file
// name typed on the command line) as the TipoFrase that holds it: every
// character as unicode::LeggiCarattere reads it, kept in UTF-8 (a
// code-page-437 byte as the UTF-8 of its character), normalised to NFC, its
// first 40 columns.
void AssegnaLetto(TipoFrase& frase, std::string_view byte);

// The decimal text of a number, right-aligned in `larghezza` by spaces on
// its left; a number that needs more characters keeps all of them.
constexpr TipoFrase NumeroInTesto(std::int64_t numero, int larghezza = 0) {
  char cifre[24];
  int n = 0;
  const bool negativo = numero < 0;
  std::uint64_t resto = negativo ? 0 - static_cast<std::uint64_t>(numero) : static_cast<std::uint64_t>(numero);
  do {
    cifre[n++] = static_cast<char>('0' + resto % 10);
    resto /= 10;
  } while (resto != 0);
  if (negativo) cifre[n++] = '-';
  // Spaces and digits beyond the text's columns would be dropped anyway.
  char testo[TipoFrase::kCapacita + sizeof cifre];
  std::size_t lunghezza = 0;
  for (int i = n; i < larghezza && lunghezza < TipoFrase::kCapacita; ++i) testo[lunghezza++] = ' ';
  while (n > 0) testo[lunghezza++] = cifre[--n];
  return TipoFrase(std::string_view(testo, lunghezza));
}
