/*
 * Turns birthday records into two text forms: tab-separated rows appended to a caller's string,
 * and an iCalendar document built with libical. The rows need only the date arithmetic of
 * report/birthday.h. The calendar reaches libical through a table of function pointers filled at
 * run time, so CaricaLibreriaIcs has to succeed first; the constructor calls it if the table is
 * still unset. Aggiungi then adds one yearly event per distinct record, and Testo serialises them.
 */
#include "report/formats.h"

#include <dlfcn.h>
#include <libical/ical.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "report/birthday.h"

namespace {

using namespace std::chrono;

// A name as a field's value: every control code (a tab, a line end, C0 or
// C1, DEL) a space. The stored names are valid UTF-8.
std::string Pulito(std::string_view testo) {
  std::string out;
  out.reserve(testo.size());
  for (std::size_t i = 0; i < testo.size(); ++i) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative, pass the test
    // below 0x20 and become a space.
    const auto b = static_cast<unsigned char>(testo[i]);
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b == 0xC2 && i + 1 < testo.size() && static_cast<unsigned char>(testo[i + 1]) < 0xA0) {
      out += ' ';  // U+0080..U+009F
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

sys_days Giorno(const DataSistema& d) { return sys_days{year_month_day{year{d.anno}, month{d.mese}, day{d.giorno}}}; }

void AccodaNumero(std::string& testo, long n, const char* forma = "%ld") {
  char cifre[24];
  std::snprintf(cifre, sizeof cifre, forma, n);
  testo += cifre;
}

}  // namespace

// Writes six columns: date, days from today, name, surname, year of birth, age. A missing value
// leaves its column empty but keeps the tab, so the columns stay aligned.
void AccodaRigaTsv(std::string& testo, std::string_view nome, std::string_view cognome, const TipoData& nascita,
                   const DataSistema& oggi, bool prossimo) {
  const std::optional<Compleanno> c = prossimo ? ProssimoCompleanno(nascita, oggi) : CompleannoDiQuestAnno(nascita, oggi);
  if (c) {
    // Adding the offset back to today gives the date after the 29 February rule: on 27 February
    // 2023 an offset of 2 prints 2023-03-01.
    const year_month_day data{Giorno(oggi) + days{c->giorni}};
    AccodaNumero(testo, static_cast<int>(data.year()), "%04ld");
    testo += '-';
    AccodaNumero(testo, static_cast<long>(static_cast<unsigned>(data.month())), "%02ld");
    testo += '-';
    AccodaNumero(testo, static_cast<long>(static_cast<unsigned>(data.day())), "%02ld");
    testo += '\t';
    AccodaNumero(testo, c->giorni);
  } else {
    testo += '\t';
  }
  testo += '\t';
  testo += Pulito(nome);
  testo += '\t';
  testo += Pulito(cognome);
  testo += '\t';
  if (nascita.Anno != 0) AccodaNumero(testo, AnnoMostrato(nascita.Anno));
  testo += '\t';
  if (c)
    if (const std::optional<int> eta = EtaNellAnno(nascita, c->anno)) AccodaNumero(testo, *eta);
  testo += '\n';
}

namespace {

// Every function of the library the calendar calls, typed from its header.
#define FESTIVA_FUNZIONI_ICS(X)           \
  X(icalcomponent_add_component)          \
  X(icalcomponent_as_ical_string_r)       \
  X(icalcomponent_free)                   \
  X(icalcomponent_vanew)                  \
  X(icalmemory_free_buffer)               \
  X(icalproperty_new_calscale)            \
  X(icalproperty_new_dtend)               \
  X(icalproperty_new_dtstamp)             \
  X(icalproperty_new_dtstart)             \
  X(icalproperty_new_prodid)              \
  X(icalproperty_new_rrule)               \
  X(icalproperty_new_summary)             \
  X(icalproperty_new_transp)              \
  X(icalproperty_new_uid)                 \
  X(icalproperty_new_version)             \
  X(icalrecurrencetype_clear)             \
  X(icalrecurrencetype_from_string)       \
  X(icaltime_null_date)                   \
  X(icaltime_null_time)                   \
  X(icaltimezone_get_utc_timezone)

struct FunzioniIcs {
// decltype takes only the type from the header, so no libical symbol is needed at link time.
#define FESTIVA_PUNTATORE(nome) decltype(&::nome) nome = nullptr;
  FESTIVA_FUNZIONI_ICS(FESTIVA_PUNTATORE)
#undef FESTIVA_PUNTATORE
};

// Null until a library loads whole; then it stays for the process.
const FunzioniIcs* ics = nullptr;

}  // namespace

// Returns whether the named library has every function of the list. The first that does fills the
// table; a later one returns true as well but is closed again, and the first stays in use.
bool CaricaLibreriaIcs(const char* libreria) {
  void* maniglia = dlopen(libreria, RTLD_NOW | RTLD_LOCAL);
  if (maniglia == nullptr) return false;
  FunzioniIcs trovate;
  bool completa = true;
#define FESTIVA_CARICA(nome)                                                         \
  trovate.nome = reinterpret_cast<decltype(trovate.nome)>(dlsym(maniglia, #nome)); \
  completa = completa && trovate.nome != nullptr;
  FESTIVA_FUNZIONI_ICS(FESTIVA_CARICA)
#undef FESTIVA_CARICA
  if (!completa || ics != nullptr) dlclose(maniglia);
  // The handle behind the kept table stays open, since closing it could unmap the code that the
  // pointers lead to.
  if (completa && ics == nullptr) {
    static FunzioniIcs caricate;
    caricate = trovate;
    ics = &caricate;
  }
  return completa;
}

std::string ErroreLibreriaIcs(const char* libreria) {
  return std::string("festiva4: --formato ics: non si può caricare ") + libreria +
         "; va installato il pacchetto libical3\n";
}

// uid holds the identifiers already added: it rejects repeats and, when empty, tells Testo that
// there are no events. calendario owns the events; timbro is the stamp they share.
struct CalendarioIcs::Dati {
  icalcomponent* calendario = nullptr;
  icaltimetype timbro{};
  int anno = 0;
  std::set<std::string> uid;
};

CalendarioIcs::CalendarioIcs(const DataSistema& oggi) : dati_(new Dati) {
  // The program loads the library, and says so when it cannot, before any
  // calendar is made.
  if (ics == nullptr && !CaricaLibreriaIcs()) std::abort();
  dati_->anno = oggi.anno;
  // Only the date is filled in, so the stamp is midnight UTC and runs on the same day give the
  // same one.
  dati_->timbro = ics->icaltime_null_time();
  dati_->timbro.year = oggi.anno;
  dati_->timbro.month = oggi.mese;
  dati_->timbro.day = oggi.giorno;
  dati_->timbro.zone = ics->icaltimezone_get_utc_timezone();
  dati_->calendario = ics->icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, ics->icalproperty_new_version("2.0"),
                                               ics->icalproperty_new_prodid("-//festiva4//festiva4 4.0//IT"),
                                               ics->icalproperty_new_calscale("GREGORIAN"), nullptr);
}

CalendarioIcs::~CalendarioIcs() {
  ics->icalcomponent_free(dati_->calendario);
  delete dati_;
}

void CalendarioIcs::Aggiungi(std::string_view nome, std::string_view cognome, const TipoData& nascita) {
  if (!DataEsiste(nascita)) return;
  const int giorno = ConSegno(nascita.Giorno), mese = ConSegno(nascita.Mese);
  const bool bisestile_sempre = giorno == 29 && mese == 2;

  // The record's own bytes, hashed (FNV-1a, 64 bits): the same line gives
  // the same UID on every run and every machine.
  std::uint64_t h = 0xcbf29ce484222325u;
  auto mescola = [&h](std::string_view pezzo) {
    for (const char c : pezzo) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3u;
    }
    // A separator closes each piece, so that Anna + Rossi and AnnaR + ossi feed different bytes to
    // the hash.
    h ^= 0x1F;
    h *= 0x100000001b3u;
  };
  mescola(nome);
  mescola(cognome);
  // Split by hand, low byte first, so the host's byte order does not matter: 1980 (0x07BC) gives
  // BC, 07. The year goes in as stored, so 72 and 1972 are hashed as different records though both
  // show as 1972.
  const char data_grezza[4] = {static_cast<char>(nascita.Giorno), static_cast<char>(nascita.Mese),
                               static_cast<char>(nascita.Anno & 0xFF), static_cast<char>(nascita.Anno >> 8)};
  mescola(std::string_view(data_grezza, sizeof data_grezza));
  char uid[48];
  std::snprintf(uid, sizeof uid, "%016llx-compleanno@festiva4", static_cast<unsigned long long>(h));
  if (!dati_->uid.insert(uid).second) return;

  const int anno = nascita.Anno != 0 ? AnnoMostrato(nascita.Anno) : dati_->anno;
  year_month_day inizio{year{anno}, month{static_cast<unsigned>(mese)}, day{static_cast<unsigned>(giorno)}};
  // 29 February of a year without it (a year that the file gives wrong, or
  // this year for a date without one) is that year's last day of February,
  // as the rule has it.
  if (!inizio.ok()) inizio = year_month_day{year_month_day_last{year{anno}, month_day_last{February}}};
  // DTEND is exclusive, so a whole-day event ends on the next day; sys_days carries the month and
  // year: 31 December 1980 gives 1 January 1981.
  const year_month_day fine{sys_days{inizio} + days{1}};
  auto data = [](const year_month_day& d) {
    // A null date has its date-only flag set, so libical writes the day without a time.
    icaltimetype t = ics->icaltime_null_date();
    t.year = static_cast<int>(d.year());
    t.month = static_cast<int>(static_cast<unsigned>(d.month()));
    t.day = static_cast<int>(static_cast<unsigned>(d.day()));
    return t;
  };

  std::string titolo = "Compleanno di ";
  titolo += Pulito(nome);
  if (!cognome.empty()) {
    titolo += ' ';
    titolo += Pulito(cognome);
  }
  struct icalrecurrencetype regola;
  ics->icalrecurrencetype_clear(&regola);
  // BYMONTHDAY=-1 counts back from the month's end: 28 February in 2023, 29 in 2024. The TSV rows
  // use 1 March in a common year instead.
  regola =
      ics->icalrecurrencetype_from_string(bisestile_sempre ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY");

  icalcomponent* evento = ics->icalcomponent_vanew(
      ICAL_VEVENT_COMPONENT, ics->icalproperty_new_uid(uid), ics->icalproperty_new_dtstamp(dati_->timbro),
      ics->icalproperty_new_dtstart(data(inizio)), ics->icalproperty_new_dtend(data(fine)),
      ics->icalproperty_new_rrule(regola), ics->icalproperty_new_summary(titolo.c_str()),
      ics->icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT), nullptr);
  // From here the calendar owns the event, and the destructor's one call frees both.
  ics->icalcomponent_add_component(dati_->calendario, evento);
}

std::string CalendarioIcs::Testo() const {
  if (dati_->uid.empty()) return {};
  char* testo = ics->icalcomponent_as_ical_string_r(dati_->calendario);
  std::string risultato = testo != nullptr ? testo : "";
  // The _r call hands its buffer to the caller, so it is freed here, after the copy into
  // risultato.
  ics->icalmemory_free_buffer(testo);
  return risultato;
}
