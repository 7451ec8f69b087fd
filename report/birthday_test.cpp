/*
 * Checks the birthday search and the age against tables of cases. Each date case is asked twice,
 * of ProssimoCompleanno directly and of a GiorniAlCompleanno built for the same today, so the
 * search and its table cannot drift apart. The age cases go through EtaNellAnno and so also pin
 * how short years are read.
 */
#include "report/birthday.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The casts let a case hold values outside the calendar: -3 is stored as the byte 253, which
// ConSegno reads back as -3.
TipoData Data(int giorno, int mese, int anno = 0) {
  return {static_cast<TipoGiorno>(giorno), static_cast<TipoMese>(mese), static_cast<std::uint16_t>(anno)};
}

TEST(ProssimoCompleannoEdEta, TheNextBirthdayAcrossTheEndOfTheMonthOfFebruaryAndOfTheYear) {
  struct Caso {
    const char* nome;
    DataSistema oggi;
    TipoData nascita;
    std::optional<Compleanno> atteso;
  };
  // The counts near a leap day are the delicate ones. From 2 March 2027 to 2 March 2028 there are
  // 366 days, so 29 February 2028 is 364 away. From 29 February 2028 the 28th has just passed, and
  // the next is 365 away.
  const Caso casi[] = {
      {"today", {2026, 6, 15}, Data(15, 6, 1980), Compleanno{0, 2026}},
      {"tomorrow", {2026, 6, 15}, Data(16, 6), Compleanno{1, 2026}},
      {"yesterday: next year", {2026, 6, 15}, Data(14, 6), Compleanno{364, 2027}},
      {"into the next month", {2026, 4, 30}, Data(1, 5), Compleanno{1, 2026}},
      {"across 31 December", {2026, 12, 30}, Data(2, 1), Compleanno{3, 2027}},
      {"31 December itself", {2026, 12, 30}, Data(31, 12), Compleanno{1, 2026}},
      {"29 February in a leap year", {2028, 2, 27}, Data(29, 2), Compleanno{2, 2028}},
      {"1 March after it", {2028, 2, 27}, Data(1, 3), Compleanno{3, 2028}},
      {"29 February in a common year falls on 1 March", {2027, 2, 27}, Data(29, 2), Compleanno{2, 2027}},
      {"with 1 March itself", {2027, 2, 27}, Data(1, 3), Compleanno{2, 2027}},
      {"29 February on 1 March of a common year: today", {2027, 3, 1}, Data(29, 2), Compleanno{0, 2027}},
      {"from 2 March of a common year, to the next leap day", {2027, 3, 2}, Data(29, 2), Compleanno{364, 2028}},
      {"the farthest: 365 days", {2028, 2, 29}, Data(28, 2), Compleanno{365, 2029}},
      {"no day", {2026, 6, 15}, Data(0, 6), std::nullopt},
      {"no month", {2026, 6, 15}, Data(15, 0), std::nullopt},
      {"a month beyond 12", {2026, 6, 15}, Data(15, 13), std::nullopt},
      {"a day its month never has", {2026, 6, 15}, Data(31, 4), std::nullopt},
      {"30 February", {2028, 2, 1}, Data(30, 2), std::nullopt},
      {"a day beyond 31", {2026, 6, 15}, Data(45, 6), std::nullopt},
      {"a negative day (a byte of 128 or more)", {2026, 6, 15}, Data(-3, 6), std::nullopt},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const std::optional<Compleanno> c = ProssimoCompleanno(caso.nascita, caso.oggi);
    // Has to be an ASSERT: the lines below read both optionals, and this makes them both full or
    // both empty.
    ASSERT_EQ(c.has_value(), caso.atteso.has_value());
    // The table of a today gives the same days.
    EXPECT_EQ(GiorniAlCompleanno(caso.oggi)(caso.nascita), c ? c->giorni : -1);
    if (!c) continue;
    EXPECT_EQ(c->giorni, caso.atteso->giorni);
    EXPECT_EQ(c->anno, caso.atteso->anno);
  }
}

TEST(ProssimoCompleannoEdEta, TheAgeIsTheYearOfTheBirthdayLessTheYearTheRowShows) {
  struct Caso {
    int anno_nascita;
    int anno;
    std::optional<int> eta;
  };
  const Caso casi[] = {
      {1972, 2026, 54}, {72, 2026, 54},  // shown as 1972
      {123, 2026, 103},                 // shown as 1923
      {2025, 2026, 1},  {2026, 2026, 0},  // born on that very birthday
      {2027, 2026, std::nullopt},       // born after it
      {0, 2026, std::nullopt},          // no year
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.anno_nascita);
    // The 1 April is arbitrary, as the age depends only on the two years: 123 reads as 1923, and
    // 2026 - 1923 = 103.
    EXPECT_EQ(EtaNellAnno(Data(1, 4, caso.anno_nascita), caso.anno), caso.eta);
  }
}

}  // namespace
