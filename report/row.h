// The body of the report: one row per person and the totals line.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/text.h"
#include "data/types.h"

// Every digit zero of a number on the report shows as this capital letter.
inline constexpr char ZeroCar = 'O';

// In a listing, where nothing blinks, what follows the row of a person whose
// birthday is today.
inline constexpr std::string_view SegnoOggi = "  (oggi)";

// Turns each digit 0 of the text into ZeroCar.
void CodificaZero(TipoFrase& testo);

// What the month column shows for a stored month: its name for 0..12 (0 is
// "  /", not given); any other value, read signed, as its number in zero
// coding ("13", "-1", "2O"), so the table is never read outside its entries.
TipoFrase NomeMese(TipoMese mese);

// Prints the person's row on the cursor's row and ends the line. A person
// born on today's day and month blinks, announced by three tones.
void StampaPersona(TipoPersona persona);

// The totals line from column 21 of the current row, then a line end. The
// records read may be more than 32 bits hold (a huge file of empty lines).
void TotPersone(std::int32_t persone, std::int64_t record, TipoMese mese);
