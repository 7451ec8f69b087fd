// The persons a report lists, as data for scripts and calendars rather than
// as a screen: tab-separated lines, or an iCalendar file.
#pragma once

#include <string>
#include <string_view>

#include "console/device.h"
#include "data/types.h"

// The first line of the tab-separated form: what each field holds.
inline constexpr std::string_view IntestazioneTsv = "data\tgiorni\tnome\tcognome\tanno\teta\n";

// Appends one person's line: the date of the birthday shown (AAAA-MM-GG),
// the days until it (0 today), name, surname, year of birth and age reached,
// tab-separated, then LF. The birthday is the next one with `prossimo` (the
// days ahead), else this year's, whose days are negative once it has passed;
// a date that never comes (no day, 31 April) leaves date, days and age
// empty, a date without a year the year and the age. A tab, a line end or
// any other control code in a name becomes a space, so that a field never
// splits.
void AccodaRigaTsv(std::string& testo, std::string_view nome, std::string_view cognome, const TipoData& nascita,
                   const DataSistema& oggi, bool prossimo);

// The iCalendar library (Debian's libical3), loaded only for a calendar:
// linked, it would bring ICU into every run.
inline constexpr const char* kLibreriaIcs = "libical.so.3";
// The usual exit code of a service that is not available.
inline constexpr int kCodiceLibreriaAssente = 69;

// Loads the library named and every function the calendar calls, once for
// the process; true when all are there (a name that fails leaves a library
// already loaded in place).
bool CaricaLibreriaIcs(const char* libreria = kLibreriaIcs);
// The one line for standard error when the library named cannot be loaded.
std::string ErroreLibreriaIcs(const char* libreria = kLibreriaIcs);

// An iCalendar file (RFC 5545) that a calendar imports: one all-day yearly
// event per person added, "Compleanno di NOME COGNOME".
class CalendarioIcs {
 public:
  // `oggi` stamps the events and is the year of those without a year. The
  // library must load (CaricaLibreriaIcs): without it the program stops.
  explicit CalendarioIcs(const DataSistema& oggi);
  ~CalendarioIcs();
  CalendarioIcs(const CalendarioIcs&) = delete;
  CalendarioIcs& operator=(const CalendarioIcs&) = delete;

  // The event's first day is the birth date when the year is known, else
  // this year's birthday; it comes back every year, 29 February on the last
  // day of February in the years without it. Its UID comes from the
  // person's record, so that a calendar imported again replaces the events
  // rather than doubling them, and a record given twice is one event. A
  // date that never comes (no day, 31 April) gives no event.
  void Aggiungi(std::string_view nome, std::string_view cognome, const TipoData& nascita);
  // The whole file, CRLF line ends, long lines folded; nothing at all
  // without an event (a calendar must hold at least one).
  std::string Testo() const;

 private:
  struct Dati;
  Dati* dati_;
};
