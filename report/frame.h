// The report's frame, column headings and page pause.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data/testo.h"
#include "data/tipi.h"

// The month names, index 0 to 12. Entry 0 stands in the month column of a
// person whose month was not given.
extern const std::array<TipoFrase, 13> StrMese;

// Writes `testo` (its first 40 characters) on the current row from `colonna`.
void PrintX(std::uint8_t colonna, const TipoFrase& testo);
// Draws the whole frame for the month (0: every person) and leaves the cursor
// at column 1 of row 10 (11 with a very long file name) in page colours.
void Schermo(TipoMese mese);
void DescriviCampi();
void Pausa();
