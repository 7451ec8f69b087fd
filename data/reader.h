// The reader: turns the lines of the data file into person records.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/text.h"
#include "data/types.h"

inline constexpr char SeparatoreCampi = '.';
inline constexpr char CarIdentNota = ';';

// The first non-blank character of the line, or a blank.
char PrimoCar(const TipoRiga& s);
// Scans the next field of `s` from the 1-based position `i`.
void PrelevaDaI(const TipoRiga& s, std::int16_t& i, TipoFrase& campo);
// Splits a date field by character position: day 1-2, month 4-5, year 7-.
void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno);
// Whether FileDati has no character left before the end of its data. A
// read that fails here is reported like any read failure (exit code 128):
// an unreadable file must not look like an empty one.
bool FineDati();
// The next person of FileDati, skipping notes; false when only notes or
// nothing were left. A read failure ends the process with code 128.
void PrelevaPersona(TipoPersona& p, bool& trovata);
// The same for a report of month `mese`, which looks at the names of its
// own month's records only: a record of another month gets its date, and
// its names are not copied (`p` keeps the earlier ones). With `mese` 0
// every record gets its names.
void PrelevaPersona(TipoPersona& p, bool& trovata, TipoMese mese);
