/*
 * Places a day and month of birth in a calendar year, counts the days from today to it and works
 * out the age reached there. Both lookups ask DataEsiste first, then subtract two sys_days, so
 * month lengths and leap years come from chrono. The table runs the forward lookup once per slot
 * and keeps the results.
 */
#include "report/birthday.h"

#include <chrono>

namespace {

using namespace std::chrono;

// The birthday of (day, month) in `anno`; 29 February moves to 1 March in a
// year without it.
year_month_day CompleannoNellAnno(unsigned giorno, unsigned mese, int anno) {
  const year_month_day data{year{anno}, month{mese}, day{giorno}};
  if (data.ok()) return data;
  // Only 29 February gets here, because the callers test DataEsiste first; otherwise 31 April
  // would become 1 March too.
  return year_month_day{year{anno}, March, day{1}};
}

}  // namespace

bool DataEsiste(const TipoData& nascita) {
  const int giorno = ConSegno(nascita.Giorno), mese = ConSegno(nascita.Mese);
  if (mese < 1 || mese > 12 || giorno < 1) return false;
  // A day that its month has in some year: 29 February in a leap year.
  return year_month_day{year{2000}, month{static_cast<unsigned>(mese)}, day{static_cast<unsigned>(giorno)}}.ok();
}

std::optional<Compleanno> CompleannoDiQuestAnno(const TipoData& nascita, const DataSistema& oggi) {
  if (!DataEsiste(nascita)) return std::nullopt;
  const sys_days adesso{year_month_day{year{oggi.anno}, month{oggi.mese}, day{oggi.giorno}}};
  const sys_days data{CompleannoNellAnno(static_cast<unsigned>(ConSegno(nascita.Giorno)),
                                         static_cast<unsigned>(ConSegno(nascita.Mese)), oggi.anno)};
  return Compleanno{static_cast<int>((data - adesso).count()), oggi.anno};
}

std::optional<Compleanno> ProssimoCompleanno(const TipoData& nascita, const DataSistema& oggi) {
  if (!DataEsiste(nascita)) return std::nullopt;
  const int giorno = ConSegno(nascita.Giorno), mese = ConSegno(nascita.Mese);
  const sys_days adesso{year_month_day{year{oggi.anno}, month{oggi.mese}, day{oggi.giorno}}};
  for (int anno = oggi.anno;; ++anno) {
    const sys_days data{CompleannoNellAnno(static_cast<unsigned>(giorno), static_cast<unsigned>(mese), anno)};
    // Today itself counts, as 0. The second pass succeeds at the latest: on 2 March 2023 a 29
    // February birthday has passed as 1 March, and 2024 gives 29 February, 364 days on.
    if (data >= adesso) return Compleanno{static_cast<int>((data - adesso).count()), anno};
  }
}

GiorniAlCompleanno::GiorniAlCompleanno(const DataSistema& oggi) {
  for (int mese = 1; mese <= 12; ++mese)
    for (int giorno = 1; giorno <= 31; ++giorno) {
      const TipoData d{static_cast<TipoGiorno>(giorno), static_cast<TipoMese>(mese), 0};
      const std::optional<Compleanno> c = ProssimoCompleanno(d, oggi);
      // Days stay below 32, so months do not overlap: 31 December takes slot 12 * 32 + 31 = 415,
      // the last of 416.
      giorni_[static_cast<std::size_t>(mese * 32 + giorno)] = static_cast<std::int16_t>(c ? c->giorni : -1);
    }
}

int AnnoMostrato(std::uint16_t anno) { return anno >= 1000 ? anno : 1900 + anno % 100; }

std::optional<int> EtaNellAnno(const TipoData& nascita, int anno) {
  // Zero must be caught before AnnoMostrato, which would turn it into 1900.
  if (nascita.Anno == 0) return std::nullopt;
  const int eta = anno - AnnoMostrato(nascita.Anno);
  if (eta < 0) return std::nullopt;
  return eta;
}
