// Fixed-capacity texts: a name or field (TipoFrase, 40 characters) and a
// line (TipoRiga, 255). Assigning or appending beyond the capacity keeps the
// beginning and drops the rest; no heap is ever used. Bytes are
// code-page-437 codes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Names are upper-cased in the letters a-z only: every other byte,
// code-page-437 letters included, stays as typed.
constexpr char Maiuscola(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <std::size_t N>
class Testo {
  static_assert(N > 0 && N <= 255);

 public:
  static constexpr std::size_t kCapacita = N;

  constexpr Testo() = default;
  constexpr Testo(std::string_view s) { Assegna(s); }  // NOLINT: texts convert freely, as in the program
  template <std::size_t M>
  constexpr Testo(const Testo<M>& t) { Assegna(t.view()); }  // NOLINT

  constexpr void Assegna(std::string_view s) {
    lunghezza_ = 0;
    Aggiungi(s);
  }
  constexpr void Aggiungi(std::string_view s) {
    const std::size_t n = s.size() < N - lunghezza_ ? s.size() : N - lunghezza_;
    std::copy_n(s.data(), n, byte_.data() + lunghezza_);
    lunghezza_ = static_cast<std::uint8_t>(lunghezza_ + n);
  }
  constexpr void Aggiungi(char c) {
    if (lunghezza_ < N) byte_[lunghezza_++] = c;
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
  std::array<char, N> byte_{};
  std::uint8_t lunghezza_ = 0;
};

using TipoFrase = Testo<40>;
using TipoRiga = Testo<255>;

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
  TipoFrase testo;
  for (int i = n; i < larghezza; ++i) testo += ' ';
  while (n > 0) testo += cifre[--n];
  return testo;
}
