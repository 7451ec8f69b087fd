/*
 * Checks both text forms by reading back what they produce. The tab-separated lines are compared
 * whole against a table of cases with a fixed today. The calendars go through libical itself:
 * Leggi parses the text, checks each event's length and yearly rule, and returns titles, UIDs and
 * expanded dates, which the tests compare with fixed lists. The last test covers loading: names
 * that fail are refused, and a library already loaded goes on working.
 */
#include "report/formats.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

namespace {

TipoData D(int giorno, int mese, int anno) {
  return {static_cast<TipoGiorno>(giorno), static_cast<TipoMese>(mese), static_cast<std::uint16_t>(anno)};
}

TEST(Tsv, ControlCodesNeverSplitAFieldAndDatesThatNeverComeLeaveTheirFieldsEmpty) {
  const DataSistema oggi{2026, 12, 30};
  struct Caso {
    const char* nome;
    std::string persona, cognome;
    TipoData data;
    bool prossimo;
    std::string riga;
  };
  // Today is 30 December 2026, so 1 January is 2 days ahead as the next birthday and 363 days back
  // as this year's. The two bytes C2 85 are one C1 character and become one space, not two. The
  // literal is split before "C" because C is a hex digit and would be read as part of the \x85
  // escape.
  const Caso casi[] = {
      {"a tab, a line feed, a CR, a bell and a C1 code become spaces", "Tab\tulata\n", "A\r\aB\xC2\x85" "C",
       D(1, 1, 1990), true, "2027-01-01\t2\tTab ulata \tA  B C\t1990\t37\n"},
      {"the days ahead across the year's end", "Ultimo", "Giorno", D(31, 12, 2000), true,
       "2026-12-31\t1\tUltimo\tGiorno\t2000\t26\n"},
      {"this year's, passed", "Capo", "Anno", D(1, 1, 1990), false, "2026-01-01\t-363\tCapo\tAnno\t1990\t36\n"},
      {"a year of two digits reads in the 1900s", "Corto", "Anno", D(30, 12, 72), false,
       "2026-12-30\t0\tCorto\tAnno\t1972\t54\n"},
      {"31 April never comes", "Mai", "Qui", D(31, 4, 1980), false, "\t\tMai\tQui\t1980\t\n"},
      {"no day or month: a blank line of the file", "", "", D(0, 0, 0), true, "\t\t\t\t\t\n"},
      {"born after the birthday: no age", "Futuro", "Nato", D(1, 1, 2030), true, "2027-01-01\t2\tFuturo\tNato\t2030\t\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    std::string testo;
    AccodaRigaTsv(testo, caso.persona, caso.cognome, caso.data, oggi, caso.prossimo);
    EXPECT_EQ(testo, caso.riga);
  }
}

// What an independent reading of the calendar finds in it: libical's parser
// and its recurrence rules, the way a calendar program expands the events.
struct Evento {
  std::string titolo, uid;
  std::vector<std::string> date;  // the first occurrences, AAAA-MM-GG
};

// Returns the events in file order, each with at most `quante` dates. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; where going on would use a
// null pointer, an explicit test leaves or skips instead.
std::vector<Evento> Leggi(const std::string& testo, int quante) {
  std::vector<Evento> eventi;
  icalcomponent* cal = icalparser_parse_string(testo.c_str());
  EXPECT_NE(cal, nullptr);
  if (cal == nullptr) return eventi;
  EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
  EXPECT_EQ(icalcomponent_count_errors(cal), 0);
  for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e != nullptr;
       e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    Evento ev;
    ev.titolo = icalcomponent_get_summary(e);
    ev.uid = icalcomponent_get_uid(e);
    const icaltimetype inizio = icalcomponent_get_dtstart(e);
    EXPECT_TRUE(inizio.is_date) << ev.titolo;
    const icaltimetype fine = icalcomponent_get_dtend(e);
    // The end of an all-day event is exclusive: a birthday on 5 April ends on 6 April, one day of
    // 86400 seconds later.
    EXPECT_EQ(icaldurationtype_as_int(icaltime_subtract(fine, inizio)), 24 * 3600) << ev.titolo;
    icalproperty* rr = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY);
    EXPECT_NE(rr, nullptr) << ev.titolo;
    // The event is left out of the result, so the caller's count of events fails as well.
    if (rr == nullptr) continue;
    const icalrecurrencetype regola = icalproperty_get_rrule(rr);
    EXPECT_EQ(regola.freq, ICAL_YEARLY_RECURRENCE);
    // The expansion starts at the event's own first day, so the birth date itself is the first
    // occurrence expected.
    icalrecur_iterator* it = icalrecur_iterator_new(regola, inizio);
    for (int i = 0; i < quante; ++i) {
      const icaltimetype t = icalrecur_iterator_next(it);
      // A null time means the rule has run out; the list then stays short and differs from the
      // expected one.
      if (icaltime_is_null_time(t)) break;
      char data[16];
      std::snprintf(data, sizeof data, "%04d-%02d-%02d", t.year, t.month, t.day);
      ev.date.push_back(data);
    }
    icalrecur_iterator_free(it);
    eventi.push_back(ev);
  }
  // Freed only here: the title and UID pointers belong to the component, and each has been copied
  // into a std::string by now.
  icalcomponent_free(cal);
  return eventi;
}

// Nine additions must give six events: the repeated record counts once, and 31 April and the empty
// date give none.
TEST(Ics, ACalendarProgramFindsEveryEventAndItsYearlyRule) {
  CalendarioIcs calendario(DataSistema{2027, 4, 3});
  const std::string lungo(20, 'x');
  calendario.Aggiungi("Bis", "Sesto", D(29, 2, 2000));
  calendario.Aggiungi("Senza", "Anno", D(29, 2, 0));    // this year is not a leap year
  calendario.Aggiungi("Anno", "Sbagliato", D(29, 2, 1999));  // a day its year never had
  calendario.Aggiungi("Anna", "Rossi", D(5, 4, 1980));
  calendario.Aggiungi("Anna", "Rossi", D(5, 4, 1980));  // the same line twice: one event
  calendario.Aggiungi("Rossi, Maria", "De; Santis\\", D(20, 4, 1985));
  calendario.Aggiungi("Αλέξανδρος Παπαδόπουλος", "小明小明小明小明小明小明小明小明小明小明", D(12, 4, 1975));
  calendario.Aggiungi("Mai", "Qui", D(31, 4, 1980));  // no such day: no event
  calendario.Aggiungi("Vuota", "", D(0, 0, 0));
  const std::string testo = calendario.Testo();

  // Lines of at most 75 octets, CRLF, folded lines begun with a blank.
  std::size_t da = 0;
  // `da` is the start of the current line and `a` its CRLF, so a - da is the length in octets
  // without the line end. After the loop `da` equals the size only if the text ends with CRLF.
  for (std::size_t a; (a = testo.find("\r\n", da)) != std::string::npos; da = a + 2) {
    EXPECT_LE(a - da, 75u) << testo.substr(da, a - da);
    EXPECT_EQ(testo.substr(da, a - da).find('\n'), std::string::npos);
  }
  EXPECT_EQ(da, testo.size());

  const std::vector<Evento> eventi = Leggi(testo, 3);
  ASSERT_EQ(eventi.size(), 6u);
  // In the order of the additions. Senza Anno starts in 2027, the calendar's year, on 28 February,
  // and returns to the 29th in 2028.
  const std::vector<std::pair<std::string, std::vector<std::string>>> attesi = {
      {"Compleanno di Bis Sesto", {"2000-02-29", "2001-02-28", "2002-02-28"}},
      {"Compleanno di Senza Anno", {"2027-02-28", "2028-02-29", "2029-02-28"}},
      {"Compleanno di Anno Sbagliato", {"1999-02-28", "2000-02-29", "2001-02-28"}},
      {"Compleanno di Anna Rossi", {"1980-04-05", "1981-04-05", "1982-04-05"}},
      {"Compleanno di Rossi, Maria De; Santis\\", {"1985-04-20", "1986-04-20", "1987-04-20"}},
      {"Compleanno di Αλέξανδρος Παπαδόπουλος 小明小明小明小明小明小明小明小明小明小明",
       {"1975-04-12", "1976-04-12", "1977-04-12"}},
  };
  // Counts the events under each UID; as many keys as events means that no two share one.
  std::map<std::string, int> uid;
  for (std::size_t i = 0; i < attesi.size(); ++i) {
    EXPECT_EQ(eventi[i].titolo, attesi[i].first);
    EXPECT_EQ(eventi[i].date, attesi[i].second) << attesi[i].first;
    ++uid[eventi[i].uid];
  }
  EXPECT_EQ(uid.size(), eventi.size()) << "two events with one UID";

  // Made again, on another day: the same records, the same UIDs.
  CalendarioIcs di_nuovo(DataSistema{2030, 1, 1});
  di_nuovo.Aggiungi("Anna", "Rossi", D(5, 4, 1980));
  di_nuovo.Aggiungi("Anna", "Rossi", D(5, 4, 1981));
  const std::vector<Evento> rifatti = Leggi(di_nuovo.Testo(), 1);
  ASSERT_EQ(rifatti.size(), 2u);
  EXPECT_EQ(rifatti[0].uid, eventi[3].uid);
  EXPECT_NE(rifatti[1].uid, eventi[3].uid);
}

TEST(Ics, ALibraryThatCannotLoadIsRefusedAndNamedAndTheLoadedOneStays) {
  // A name no library has, and a library that loads but lacks the calendar's
  // functions.
  for (const char* libreria : {"libical-che-non-esiste.so.3", "libm.so.6"}) {
    SCOPED_TRACE(libreria);
    EXPECT_FALSE(CaricaLibreriaIcs(libreria));
  }
  EXPECT_EQ(ErroreLibreriaIcs("libical-che-non-esiste.so.3"),
            "festiva4: --formato ics: non si può caricare libical-che-non-esiste.so.3; "
            "va installato il pacchetto libical3\n");
  EXPECT_EQ(ErroreLibreriaIcs(), "festiva4: --formato ics: non si può caricare libical.so.3; "
                                 "va installato il pacchetto libical3\n");

  // The order matters: a good load, then a name that fails, then the good one again. The calendar
  // built afterwards shows that the functions loaded first can still be called.
  ASSERT_TRUE(CaricaLibreriaIcs());
  EXPECT_FALSE(CaricaLibreriaIcs("libical-che-non-esiste.so.3"));
  EXPECT_TRUE(CaricaLibreriaIcs());
  CalendarioIcs calendario(DataSistema{2027, 4, 3});
  calendario.Aggiungi("Anna", "Rossi", D(5, 4, 1980));
  const std::vector<Evento> eventi = Leggi(calendario.Testo(), 1);
  ASSERT_EQ(eventi.size(), 1u);
  EXPECT_EQ(eventi[0].titolo, "Compleanno di Anna Rossi");
}

}  // namespace
