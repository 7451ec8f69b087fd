#include "report/row.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/frame.h"
#include "testing/console_fixture.h"

namespace {

constexpr std::uint8_t kPagina = 0x70;        // black on light grey
constexpr std::uint8_t kLampeggiante = 0xF0;  // the same, blinking

TipoPersona P(std::string_view nome, std::string_view cognome, TipoGiorno g, TipoMese m, std::uint16_t a) {
  return {nome, cognome, {g, m, a}};
}

// An 80-column row with these texts placed from these columns.
std::string RigaAttesa(std::initializer_list<std::pair<int, std::string_view>> pezzi) {
  std::string riga(80, ' ');
  for (const auto& [colonna, testo] : pezzi) riga.replace(static_cast<std::size_t>(colonna - 1), testo.size(), testo);
  return riga;
}

class Righe : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    device.ImpostaOggi(2026, 6, 15);
    Pagina();
  }
  // An empty page, as the frame leaves it, with the cursor on row 11.
  static void Pagina() {
    TextColor(0);
    TextBackground(15);
    ClrScr();
    GotoXY(1, 11);
  }
  const Screen& S() { return SchermoConsole(); }
};

struct CasoRiga {
  const char* nome;
  TipoPersona persona;
  std::string attesa;
};

void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }

class RigaPersona : public Righe, public ::testing::WithParamInterface<CasoRiga> {};

TEST_P(RigaPersona, AsTheUserSeesIt) {
  StampaPersona(GetParam().persona);
  EXPECT_EQ(Riga(S(), 11), GetParam().attesa);
  EXPECT_TRUE(RigaConAttributo(S(), 11, kPagina));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 12);
  EXPECT_EQ(TextAttr(), kPagina);
  EXPECT_TRUE(device.Toni().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Righe, RigaPersona,
    ::testing::Values(
        CasoRiga{"Regular", P("Tebro", "Morvalesi", 1, 4, 1972),
                 RigaAttesa({{13, "Tebro"}, {33, "Morvalesi"}, {53, " 1 Aprile"}, {66, "1972"}})},
        CasoRiga{"ZerosAreLetters", P("Ada", "Neri", 10, 10, 2000),
                 RigaAttesa({{13, "Ada"}, {33, "Neri"}, {53, "1O Ottobre"}, {66, "2OOO"}})},
        CasoRiga{"Day20", P("A", "B", 20, 2, 1980), RigaAttesa({{13, "A"}, {33, "B"}, {53, "2O Febbraio"}, {66, "198O"}})},
        CasoRiga{"Day30Year1905", P("A", "B", 30, 11, 1905),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, "3O Novembre"}, {66, "19O5"}})},
        CasoRiga{"TwoDigitYearAndBigDay", P("A", "B", 45, 1, 72),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, "45 Gennaio"}, {66, "1972"}})},
        CasoRiga{"OneDigitYear", P("A", "B", 5, 3, 5), RigaAttesa({{13, "A"}, {33, "B"}, {53, " 5 Marzo"}, {66, "19 5"}})},
        CasoRiga{"ThreeDigitYear", P("A", "B", 5, 3, 123),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, " 5 Marzo"}, {66, "1923"}})},
        CasoRiga{"FiveDigitYear", P("A", "B", 5, 3, 12345),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, " 5 Marzo"}, {66, "12345"}})},
        CasoRiga{"NothingGiven", P("", "", 0, 0, 0), RigaAttesa({{58, "/"}})},
        CasoRiga{"NegativeDayIsBlank", P("A", "B", 200, 9, 0), RigaAttesa({{13, "A"}, {33, "B"}, {56, "Settembre"}})},
        CasoRiga{"MonthBeyondTheTable", P("A", "B", 1, 13, 1999),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, " 1 13"}, {66, "1999"}})},
        CasoRiga{"NegativeMonth", P("A", "B", 1, 255, 1999),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, " 1 -1"}, {66, "1999"}})},
        CasoRiga{"MonthBeyondTheTableWithZero", P("A", "B", 1, 20, 1999),
                 RigaAttesa({{13, "A"}, {33, "B"}, {53, " 1 2O"}, {66, "1999"}})},
        CasoRiga{"CodePage437NamesPassUnchanged", P("Nicol\x85", "Cant\x97", 2, 5, 1999),
                 RigaAttesa({{13, "Nicol\x85"}, {33, "Cant\x97"}, {53, " 2 Maggio"}, {66, "1999"}})},
        // Backspace, bell, line feed, carriage return, Ctrl-Z and 127 in the
        // names stand in their own cells as glyphs: nothing moves or rings.
        CasoRiga{"ControlCodesShowAsGlyphs", P("Ug\bo\a\n", "Ne\rri\x1A\x7F", 2, 5, 1999),
                 RigaAttesa({{13, "Ug\bo\a\n"}, {33, "Ne\rri\x1A\x7F"}, {53, " 2 Maggio"}, {66, "1999"}})}),
    [](const auto& info) { return std::string(info.param.nome); });

// Names as written, each character in its cells: a wide character takes
// two columns, and one that runs into the surname's columns and is half
// overwritten from column 33 leaves its other half blank.
TEST_F(Righe, NamesOfEveryScriptStandInTheirColumns) {
  StampaPersona(P("Łukasz", "Дмитрий", 3, 4, 1980));
  EXPECT_EQ(RigaUtf8(S(), 11), std::string(12, ' ') + "Łukasz" + std::string(14, ' ') + "Дмитрий" + std::string(13, ' ') +
                                   " 3 Aprile    198O");
  // "a" and ten wide characters take columns 13-33: the surname covers the
  // second half of the last one, whose first half in column 32 is blank.
  GotoXY(1, 12);
  StampaPersona(P("a中中中中中中中中中文", "Rui", 0, 0, 0));
  EXPECT_EQ(RigaUtf8(S(), 12).substr(0, 12 + 1 + 3 * 9 + 1 + 3), std::string(12, ' ') + "a中中中中中中中中中 Rui");
  EXPECT_EQ(S().At(32, 12), (Cella{' ', kPagina}));
  EXPECT_EQ(S().At(31, 12).parte, Cella::kDestra);
  EXPECT_TRUE(RigaConAttributo(S(), 12, kPagina));
}

TEST_F(Righe, LongFieldsShowThroughWhereLaterFieldsDoNotCover) {
  // A 25-character name under a 3-character surname: its 24th and 25th
  // characters stay visible after the surname.
  StampaPersona(P("Abcdefghijklmnopqrstuvwxy", "Rui", 1, 5, 1990));
  EXPECT_EQ(Riga(S(), 11, 13, 40), "Abcdefghijklmnopqrst" "Ruixy" "   ");

  // A 40-character surname runs into the date: the day, the space, the month
  // and the year cover it; between the month and the year, and after the
  // year, it shows through.
  GotoXY(1, 12);
  StampaPersona(P("Ugo", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0, 5, 1990));
  EXPECT_EQ(Riga(S(), 12, 33, 80), "ABCDEFGHIJKLMNOPQRST" "   Maggio" "defg" "199O" "lmn" + std::string(8, ' '));

  // A 40-character name with no surname fills columns 13 to 52.
  GotoXY(1, 13);
  StampaPersona(P("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", "", 0, 0, 0));
  EXPECT_EQ(Riga(S(), 13, 13, 58), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN" "     /");
}

// A device that notes, at each tone, what rows 11 and 13 show.
class DispositivoCheAscolta : public ScriptedDevice {
 public:
  void Suona(std::uint16_t hz) override {
    righe_al_tono.push_back({RigaSenzaCoda(SchermoConsole(), 11), RigaSenzaCoda(SchermoConsole(), 13)});
    ScriptedDevice::Suona(hz);
  }
  std::vector<std::pair<std::string, std::string>> righe_al_tono;
};

class Compleanno : public Righe {
 protected:
  void SetUp() override {
    AvviaConsole(orecchio);
    orecchio.ImpostaOggi(2026, 4, 1);
    Pagina();
  }
  DispositivoCheAscolta orecchio;
};

TEST_F(Compleanno, TodaysBirthdayBlinksAfterThreeTones) {
  StampaPersona(P("Tebro", "Morvalesi", 1, 4, 1950));  // any year
  StampaPersona(P("Lia", "Sorba", 2, 4, 1950));
  StampaPersona(P("Ivo", "Tanzi", 1, 4, 2001));

  const std::vector<Tono> attesi = {{5000, 0, 7}, {3000, 7, 13}, {1000, 20, 20},
                                    {5000, 40, 7}, {3000, 47, 13}, {1000, 60, 20}};
  EXPECT_EQ(orecchio.Toni(), attesi);
  EXPECT_FALSE(orecchio.Suonando());
  // Each announcement comes before its row is on the screen.
  ASSERT_EQ(orecchio.righe_al_tono.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(orecchio.righe_al_tono[i].first.empty(), i < 3) << i;  // Tebro's row
    EXPECT_EQ(orecchio.righe_al_tono[i].second, "") << i;            // Ivo's row
  }

  // Every cell the row writes blinks, spaces included; the rest of the row
  // and the next person's row do not.
  const Screen& s = SchermoConsole();
  for (const auto& [da, a] : std::vector<std::pair<int, int>>{{13, 17}, {33, 41}, {53, 61}, {66, 69}})
    EXPECT_TRUE(RigaConAttributo(s, 11, kLampeggiante, da, a)) << da;
  EXPECT_TRUE(RigaConAttributo(s, 11, kPagina, 1, 12));
  EXPECT_TRUE(RigaConAttributo(s, 11, kPagina, 70, 80));
  EXPECT_TRUE(RigaConAttributo(s, 12, kPagina));
  EXPECT_TRUE(RigaConAttributo(s, 13, kLampeggiante, 53, 61));
  EXPECT_EQ(TextAttr(), kPagina);

  TotPersone(3, 3, 4);
  EXPECT_TRUE(RigaConAttributo(s, 14, kPagina));
}

TEST_F(Compleanno, SameDayOtherMonthOrNoDateNeverBlinks) {
  StampaPersona(P("A", "B", 1, 5, 1950));
  StampaPersona(P("A", "B", 0, 4, 1950));
  StampaPersona(P("A", "B", 1, 0, 1950));
  EXPECT_TRUE(orecchio.Toni().empty());
  for (int riga = 11; riga <= 13; ++riga) EXPECT_TRUE(RigaConAttributo(SchermoConsole(), riga, kPagina)) << riga;
}

struct CasoTotale {
  std::int32_t persone;
  std::int64_t record;
  TipoMese mese;
  std::string riga;
};

void PrintTo(const CasoTotale& c, std::ostream* os) {
  *os << c.persone << " of " << c.record << ", month " << int(c.mese);
}

class Totali : public Righe, public ::testing::WithParamInterface<CasoTotale> {};

TEST_P(Totali, LineFromColumn21) {
  const CasoTotale& caso = GetParam();
  TotPersone(caso.persone, caso.record, caso.mese);
  EXPECT_EQ(RigaSenzaCoda(S(), 11), std::string(20, ' ') + caso.riga);
  EXPECT_TRUE(RigaConAttributo(S(), 11, kPagina));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 12);
}

INSTANTIATE_TEST_SUITE_P(Righe, Totali,
                         ::testing::Values(CasoTotale{3, 120, 3, "3 Persone su 12O compiono gli anni in Marzo"},
                                           CasoTotale{1, 7, 5, "1 Persona su 7 compie gli anni in Maggio"},
                                           CasoTotale{1, 1, 12, "1 Persona su 1 compie gli anni in Dicembre"},
                                           CasoTotale{10, 10, 0, "1O Persone in elenco"},
                                           CasoTotale{1, 1, 0, "1 Persona in elenco"},
                                           CasoTotale{0, 0, 0, "O Persone in elenco"},
                                           CasoTotale{100, 205, 0, "1OO Persone in elenco"},
                                           CasoTotale{100, 205, 10, "1OO Persone su 2O5 compiono gli anni in Ottobre"},
                                           // more records than 32 bits count
                                           CasoTotale{2, 3'000'000'000, 6, "2 Persone su 3OOOOOOOOO compiono gli anni in Giugno"}));

TEST(CodificaZero, OnlyTheDigitZeroChanges) {
  TipoFrase testo("0 a0O 1020 o");
  CodificaZero(testo);
  EXPECT_EQ(testo, "O aOO 1O2O o");
  TipoFrase vuoto;
  CodificaZero(vuoto);
  EXPECT_TRUE(vuoto.empty());
}

}  // namespace
