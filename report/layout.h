// What the frame, the headings and the person rows share: the columns, the
// month names, the placing of a text and the writing of numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data/text.h"
#include "data/types.h"

// The column of the names; surnames and the date stand at fixed distances
// from it, in the headings and in every person row alike.
inline constexpr std::uint8_t ColonnaBase = 13;

// The month names, index 0 to 12. Entry 0 stands in the month column of a
// person whose month was not given.
extern const std::array<TipoFrase, 13> StrMese;

// Every digit zero of a number on the report's screen shows as this capital
// letter; a listing read as text keeps the digit, so that it can be searched
// and read by a script.
inline constexpr char ZeroCar = 'O';

// In a listing, where nothing blinks, what follows the row of a person whose
// birthday is today.
inline constexpr std::string_view SegnoOggi = "  (oggi)";

// Turns each digit 0 of the text into ZeroCar.
void CodificaZero(TipoFrase& testo);

// The zeros of a number as the report writes them: ZeroCar on a screen, the
// digit in a listing.
void ZeriDelReport(TipoFrase& testo);

// The decimal form of `numero`, right-aligned in `larghezza` columns, with
// its zeros as the report writes them: ZeroCar on a screen, the digit in a
// listing.
TipoFrase NumeroCodificato(std::int64_t numero, int larghezza = 0);

// Writes `testo`, taken as a TipoFrase (its first 40 characters), on the
// current row from `colonna`; the cursor stays on the row, after the text.
void PrintX(std::uint8_t colonna, std::string_view testo);

// What the month column shows for a stored month: its name for 0..12 (0 is
// "  /", not given); any other value, read signed, as its number in zero
// coding ("13", "-1", "2O"), so the table is never read outside its entries.
TipoFrase NomeMese(TipoMese mese);

// How the days ahead are named: "nei prossimi 7 giorni", or "oggi" for one
// day; capitals for the line that says nobody was found. Zero-coded.
TipoFrase TestoGiorni(int giorni, bool maiuscolo = false);
