// A date of birth against the calendar: when the next birthday comes and how
// old the person turns then. For the report of the days ahead and the age
// column.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/device.h"
#include "data/types.h"

struct Compleanno {
  int giorni;  // from today: 0 today, at most 365
  int anno;    // the year it falls in
};

// The first birthday from today on. Empty for a date that never has one: no
// day or month, or a day its month never has (31 April, day 45). Born on
// 29 February, the birthday is on 1 March in a year without that day.
std::optional<Compleanno> ProssimoCompleanno(const TipoData& nascita, const DataSistema& oggi);

// The birthday in today's year, by the same rule: `giorni` is negative when
// it has passed. Empty for a date that never has one.
std::optional<Compleanno> CompleannoDiQuestAnno(const TipoData& nascita, const DataSistema& oggi);

// Whether a day and month exist in some year (29 February does).
bool DataEsiste(const TipoData& nascita);

// The days to the next birthday of every day and month, worked out once for
// one today, so that a file of millions is looked up, not computed.
class GiorniAlCompleanno {
 public:
  explicit GiorniAlCompleanno(const DataSistema& oggi);
  // ProssimoCompleanno's days, or -1 for a date that has no birthday.
  int operator()(const TipoData& nascita) const {
    const int giorno = ConSegno(nascita.Giorno), mese = ConSegno(nascita.Mese);
    if (giorno < 1 || giorno > 31 || mese < 1 || mese > 12) return -1;
    return giorni_[static_cast<std::size_t>(mese * 32 + giorno)];
  }

 private:
  std::array<std::int16_t, 13 * 32> giorni_{};
};

// The year of birth as the person's row shows it: a year below 1000 was
// written with fewer digits and reads in the 1900s (72 as 1972).
int AnnoMostrato(std::uint16_t anno);

// The age reached at the birthday of year `anno`: empty without a year of
// birth, or for a person born after that birthday.
std::optional<int> EtaNellAnno(const TipoData& nascita, int anno);
