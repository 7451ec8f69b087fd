// A fuzz input read front to back as a script of steps: control bytes and
// the texts they announce. Read this way, a seed can be written by hand and
// a step that libFuzzer changes stays a step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Copione {
 public:
  Copione(const std::uint8_t* dati, std::size_t n) : dati_(reinterpret_cast<const char*>(dati), n) {}

  bool Finito() const { return pos_ >= dati_.size(); }
  // The next byte; 0 past the end.
  std::uint8_t Byte() { return Finito() ? 0 : static_cast<std::uint8_t>(dati_[pos_++]); }
  // A number da..a from the next byte.
  int Tra(int da, int a) { return da + Byte() % (a - da + 1); }
  // The next `n` bytes, fewer at the end.
  std::string_view Testo(std::size_t n) {
    const std::string_view t = dati_.substr(std::min(pos_, dati_.size()), n);
    pos_ += t.size();
    return t;
  }

 private:
  std::string_view dati_;
  std::size_t pos_ = 0;
};
