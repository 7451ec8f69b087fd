// The program-wide types: the version character, the person record and its
// date as the birthday file gives them.
#pragma once

#include <cstdint>

#include "data/text.h"

// The version character: it follows the program's name wherever that is
// printed or compared.
inline constexpr char FestivaVer = '4';

// Day and month are stored in 8 bits exactly as the file gives them; nothing
// enforces 0..31 or 0..12. Wherever they are compared, ordered or used as an
// index they are read as signed: a byte of 128 or more is that value - 256.
using TipoGiorno = std::uint8_t;
using TipoMese = std::uint8_t;

constexpr int ConSegno(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

struct TipoData {
  TipoGiorno Giorno = 0;  // 0: not given
  TipoMese Mese = 0;      // 0: not given
  std::uint16_t Anno = 0; // 0: not given
  friend bool operator==(const TipoData&, const TipoData&) = default;
};

struct TipoPersona {
  TipoFrase Nome;
  TipoFrase Cognome;
  TipoData DataNas;
  friend bool operator==(const TipoPersona&, const TipoPersona&) = default;
};
