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
    bool primo = lunghezza_ == 0;
    while (i < s.size()) {
      std::size_t k = 1;
      const char32_t c = unicode::LeggiCarattere(p + i, s.size() - i, k);
      const int w = unicode::ColonneDi(c, primo);
      if (colonne + static_cast<std::size_t>(w) > N || i + k > spazio) break;
      colonne += static_cast<std::size_t>(w);
      primo = false;
      i += k;
    }
    return i;
  }

  std::array<char, kByte> byte_{};
  std::uint8_t lunghezza_ = 0;
};

using TipoFrase = Testo<40, Misura::kColonne>;
using TipoRiga = Testo<255>;

// Whether the text `byte` is kept as written in a TipoFrase: every byte of
// 128 or more is one of a two- or three-byte UTF-8 sequence of a character
// that unicode::ColonneStabili keeps as it is (letters of the Latin, Greek,
// Cyrillic, Hebrew and Arabic scripts, Chinese and Japanese characters).
// Such a text is its own NFC; its first 40 columns end at byte `taglio`.
// The one statement of this rule, for AssegnaLetto and the program's reader.
inline bool TenutoComeScritto(std::string_view byte, std::size_t& taglio) {
  std::size_t colonne = 0;
  taglio = byte.size();
  for (std::size_t i = 0; i < byte.size();) {
    std::size_t k = 1;
    int w = 1;
    if (static_cast<unsigned char>(byte[i]) >= 0x80) {
      const LetturaUtf8 letta = LeggiUtf8(byte.substr(i));
      if (!letta.valida || (w = unicode::ColonneStabili(letta.c)) == 0) return false;
      k = letta.byte;
    }
    if (taglio == byte.size() && colonne + static_cast<std::size_t>(w) > TipoFrase::kCapacita) taglio = i;
    colonne += static_cast<std::size_t>(w);
    i += k;
  }
  return true;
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
