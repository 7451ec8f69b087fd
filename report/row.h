// The body of the report: one row per person and the totals line.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/device.h"
#include "data/text.h"
#include "data/types.h"
#include "report/layout.h"

// Whether the date of birth has today's day and month (any year).
bool NatoOggi(const TipoData& nascita, const DataSistema& oggi);

// Prints the person's row on the cursor's row and ends the line. A person
// born on today's day and month blinks, announced by three tones.
void StampaPersona(const TipoPersona& persona);
// The same, with `oggi` saying whether the birthday shown is today, and,
// when `anno_eta` is not 0, from column 72 the age reached at the birthday
// of that year ("54 anni", "1 anno"; nothing without a year of birth or for
// a person born after it).
void StampaPersona(const TipoPersona& persona, bool oggi, int anno_eta);
// The same for a person whose names are already texts of a field (a list's
// element), as they are.
void StampaPersona(std::string_view nome, std::string_view cognome, const TipoData& data, bool oggi, int anno_eta);
inline constexpr std::uint8_t ColonnaEta = 72;

// The totals line from column 21 of the current row, then a line end. The
// records read may be more than 32 bits hold (a huge file of empty lines).
void TotPersone(std::int32_t persone, std::int64_t record, TipoMese mese);
// The same for the persons whose birthday is today or in the next
// `giorni` - 1 days: "... compiono gli anni nei prossimi 7 giorni", or
// "... oggi" for one day.
void TotPersoneNeiGiorni(std::int32_t persone, std::int64_t record, int giorni);
