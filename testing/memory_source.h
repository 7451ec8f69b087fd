// A byte source over bytes held in memory, for tests: it can hand them out
// a few at a time, as a pipe or a slow disk would, and fail with an errno
// once a given offset is reached.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "data/byte_source.h"

class SorgenteProva : public SorgenteByte {
 public:
  explicit SorgenteProva(std::string byte, std::size_t per_lettura = std::numeric_limits<std::size_t>::max())
      : byte_(std::move(byte)), per_lettura_(per_lettura) {}

  // Every read from `offset` on fails with `errore`.
  SorgenteProva& FallisceDa(std::size_t offset, int errore) {
    offset_errore_ = offset;
    errore_ = errore;
    return *this;
  }

  int Riavvolgi() override {
    pos_ = 0;
    return 0;
  }

  long Leggi(char* dove, std::size_t n) override {
    if (errore_ != 0 && pos_ >= offset_errore_) return -errore_;
    std::size_t limite = std::min({n, per_lettura_, byte_.size() - pos_});
    if (errore_ != 0) limite = std::min(limite, offset_errore_ - pos_);
    std::memcpy(dove, byte_.data() + pos_, limite);
    pos_ += limite;
    return static_cast<long>(limite);
  }

 private:
  std::string byte_;
  std::size_t per_lettura_;
  std::size_t pos_ = 0;
  std::size_t offset_errore_ = 0;
  int errore_ = 0;
};

inline std::unique_ptr<SorgenteByte> SorgenteCheFallisce(std::string byte, std::size_t da, int errore,
                                                         std::size_t per_lettura = std::numeric_limits<std::size_t>::max()) {
  auto sorgente = std::make_unique<SorgenteProva>(std::move(byte), per_lettura);
  sorgente->FallisceDa(da, errore);
  return sorgente;
}
