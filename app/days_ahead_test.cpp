// The report of the days ahead (--giorni) and the age column (--eta) on the
// scripted console, with a fixed today: which persons, in which order, and
// every text of the frame, the rows and the totals.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/report_run.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"

namespace {

// In a PC text attribute the top bit means blink, the next three bits are the background and the
// low four the foreground, so this is blinking black on light grey.
constexpr std::uint8_t kLampeggiante = 0xF0;
// The gaps put NOME at column 13, COGNOME at 33 (12 + 4 + 16 + 1) and DATA NASCITA at 56, the
// columns where the rows below are read.
const std::string kTitoli = std::string(12, ' ') + "NOME" + std::string(16, ' ') + "COGNOME" +
                            std::string(16, ' ') + "DATA NASCITA";

// Each test fixes today on the device, then lets Esegui write a data file, set arguments and
// options and run the report. The checks read the screens the device kept at each key read. A test
// that runs the report again restarts the console first and looks at the last screen, not at page
// 0.
class GiorniEdEta : public ConsoleTest {
 protected:
  // The temporary folder is entered after the base set-up, so the relative name giorni.fst used by
  // Esegui lands there.
  void SetUp() override {
    ConsoleTest::SetUp();
    cartella_.Entra();
  }
  // The options are shared by the whole program, so they go back to their defaults here; otherwise
  // --giorni or --eta would leak into the next test.
  void TearDown() override { ImpostaOpzioni({}); }

  // Runs the report of the file with these options, a key for every pause;
  // the screens at the pauses are the pages.
  struct GiorniEta {
    // 0 leaves the window off, and the report then goes by the month argument.
    int giorni;
    bool eta;
  };
  void Esegui(const std::string& contenuto, GiorniEta scelte, const std::vector<std::string>& argomenti = {"giorni.fst"}) {
    // Binary mode keeps the \r\n of the test data as written, and the unnamed stream closes at the
    // end of this statement, so the file is complete before the report opens it.
    std::ofstream("giorni.fst", std::ios::binary) << contenuto;
    riga_di_comando_.Imposta(argomenti);
    Opzioni opzioni;
    opzioni.giorni = scelte.giorni;
    opzioni.eta = scelte.eta;
    ImpostaOpzioni(opzioni);
    device.Tasti(std::string(40, ' '));
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
  }
  // at() throws when the report paused fewer than n + 1 times, instead of reading past the end.
  const Screen& Pagina(std::size_t n) { return device.SchermiAlleLetture().at(n); }
  // The names column of rows 11.. of the first page, up to the totals.
  std::vector<std::string> Nomi(std::size_t pagina = 0) {
    std::vector<std::string> nomi;
    for (int riga = 11; riga <= 23; ++riga) {
      const std::string nome = RigaSenzaCoda(Pagina(pagina), riga);
      // The totals line starts with 20 blanks, so column 13 is empty there and ends the list; with
      // nobody listed the result is empty.
      if (nome.size() < 13 || nome[12] == ' ') break;
      nomi.push_back(Riga(Pagina(pagina), riga, 13, 32));
      // Column 13 was just found not blank, so the search for the last letter cannot fail.
      nomi.back().erase(nomi.back().find_last_not_of(' ') + 1);
    }
    return nomi;
  }

 private:
  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
};

// Seven days from 29 December count today and end on 4 January: 5 January is out, and yesterday's
// 28 December is almost a year away.
TEST_F(GiorniEdEta, TheWindowCrossesTheEndOfTheYearTodayFirstTheSameDayInFileOrder) {
  device.ImpostaOggi(2026, 12, 29);
  Esegui("Ieri. Uno. 28/12/1970.\r\n"
         "Oggi. Primo. 29/12/1980.\r\n"
         "Sei. Giorni. 04/01/1990.\r\n"
         "Sette. Giorni. 05/01/1990.\r\n"
         "Ultimo. Giorno. 31/12/1960.\r\n"
         "; una nota\r\n"
         "Capo. Danno. 01/01/2000.\r\n"
         "Oggi. Secondo. 29/12/1985.\r\n"
         "Mai. Trenta. 30/02/1990.\r\n"
         "\r\n",
         {7, false});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen& s = Pagina(0);
  EXPECT_EQ(RigaSenzaCoda(s, 6), "                Elenco delle persone nel file GIORNI.FST");
  EXPECT_EQ(RigaSenzaCoda(s, 7), "                che compiono gli anni nei prossimi 7 giorni");
  EXPECT_EQ(RigaSenzaCoda(s, 10), kTitoli);
  EXPECT_EQ(Nomi(), (std::vector<std::string>{"Oggi", "Oggi", "Ultimo", "Capo", "Sei"}));
  // Digits on this screen show zero as the letter O, so 1980 is expected as 198O.
  EXPECT_EQ(Riga(s, 11, 33, 80), "Primo               29 Dicembre  198O           ");
  EXPECT_EQ(Riga(s, 12, 33, 38), "Second");
  EXPECT_EQ(Riga(s, 14, 53, 69), " 1 Gennaio   2OOO");
  // Today's rows blink after their tones; the others do not.
  for (const int riga : {11, 12}) {
    EXPECT_TRUE(RigaConAttributo(s, riga, kLampeggiante, 13, 16)) << riga;
    EXPECT_TRUE(RigaConAttributo(s, riga, kLampeggiante, 53, 63)) << riga;
    EXPECT_TRUE(RigaConAttributo(s, riga, kLampeggiante, 66, 69)) << riga;
  }
  EXPECT_FALSE(RigaConAttributo(s, 13, kLampeggiante, 13, 16));
  EXPECT_EQ(device.Toni().size(), 6u);
  // Every record is counted: the blank line and the impossible date too.
  EXPECT_EQ(RigaSenzaCoda(s, 16), std::string(20, ' ') + "5 Persone su 9 compiono gli anni nei prossimi 7 giorni");
}

TEST_F(GiorniEdEta, TwentyNinthOfFebruaryIsOnTheFirstOfMarchInACommonYear) {
  const std::string file =
      "Marzo. Uno. 01/03/1990.\r\n"
      "Bisesto. Due. 29/02/1992.\r\n"
      "Febbraio. Tre. 28/02/1990.\r\n"
      "Oggi. Quattro. 27/02/1990.\r\n";
  {
    SCOPED_TRACE("a leap year: 29 February is its own day, 1 March beyond the window");
    device.ImpostaOggi(2028, 2, 27);
    // Three days from 27 February 2028 are the 27th, 28th and 29th. In 2027 the third day is 1
    // March, which Marzo and Bisesto then share.
    Esegui(file, {3, false});
    EXPECT_EQ(Nomi(), (std::vector<std::string>{"Oggi", "Febbraio", "Bisesto"}));
  }
  {
    SCOPED_TRACE("a common year: 29 February on 1 March, with it in file order; the row keeps its date");
    device.ImpostaOggi(2027, 2, 27);
    AvviaConsole(device);
    Esegui(file, {3, false});
    const std::size_t ultima = device.SchermiAlleLetture().size() - 1;
    EXPECT_EQ(Nomi(ultima), (std::vector<std::string>{"Oggi", "Febbraio", "Marzo", "Bisesto"}));
    EXPECT_EQ(Riga(Pagina(ultima), 14, 53, 64), "29 Febbraio ");
  }
  {
    SCOPED_TRACE("1 March of a common year: the leap day's birthday is today, and blinks");
    device.ImpostaOggi(2027, 3, 1);
    AvviaConsole(device);
    Esegui(file, {1, true});
    const Screen& s = device.SchermiAlleLetture().back();
    EXPECT_EQ(Nomi(device.SchermiAlleLetture().size() - 1), (std::vector<std::string>{"Marzo", "Bisesto"}));
    EXPECT_TRUE(RigaConAttributo(s, 12, kLampeggiante, 53, 63));
    // The age is counted to the year of the birthday being kept: 2027 - 1992 = 35.
    EXPECT_EQ(Riga(s, 12, 72, 78), "35 anni");
  }
}

// From 15 June 2026 a window of 366 days reaches 15 June 2027, so today's birthday falls on both
// its ends and must still be listed once. Day 00 is never listed but counts among the four
// records.
TEST_F(GiorniEdEta, OneDayIsTodayAndThreeHundredSixtySixIsEveryoneFromToday) {
  device.ImpostaOggi(2026, 6, 15);
  const std::string file = "Ieri. A. 14/06/1990.\r\nOggi. B. 15/06/1990.\r\nDomani. C. 16/06/1990.\r\nNessuno. D. 00/06/1990.\r\n";
  Esegui(file, {1, false});
  EXPECT_EQ(RigaSenzaCoda(Pagina(0), 7), "                che compiono gli anni oggi");
  EXPECT_EQ(Nomi(), (std::vector<std::string>{"Oggi"}));
  EXPECT_EQ(RigaSenzaCoda(Pagina(0), 12), std::string(20, ' ') + "1 Persona su 4 compie gli anni oggi");

  AvviaConsole(device);
  Esegui(file, {366, false});
  const Screen& s = device.SchermiAlleLetture().back();
  EXPECT_EQ(RigaSenzaCoda(s, 7), "                che compiono gli anni nei prossimi 366 giorni");
  EXPECT_EQ(Nomi(device.SchermiAlleLetture().size() - 1), (std::vector<std::string>{"Oggi", "Domani", "Ieri"}));
  EXPECT_EQ(RigaSenzaCoda(s, 14), std::string(20, ' ') + "3 Persone su 4 compiono gli anni nei prossimi 366 giorni");
}

TEST_F(GiorniEdEta, NobodyInTheWindowIsSaidOnTheHeadingsRow) {
  device.ImpostaOggi(2026, 6, 15);
  for (const int giorni : {1, 10}) {
    SCOPED_TRACE(giorni);
    AvviaConsole(device);
    Esegui("Lontano. A. 01/01/1990.\r\n", {giorni, false});
    const Screen& s = device.SchermiAlleLetture().back();
    // The message takes the place of the column headings, and the empty row 11 shows that no
    // totals follow.
    EXPECT_EQ(RigaSenzaCoda(s, 10), giorni == 1 ? "                NESSUNO COMPIE GLI ANNI OGGI"
                                                : "                NESSUNO COMPIE GLI ANNI NEI PROSSIMI 1O GIORNI");
    EXPECT_EQ(RigaSenzaCoda(s, 11), "");
  }
}

// The age from column 72, over whatever the surname left there; nothing
// without a year or for a person born after the birthday.
TEST_F(GiorniEdEta, TheAgeStandsFromColumn72ZeroCoded) {
  device.ImpostaOggi(2026, 6, 15);
  // Forty letters from column 33 end at column 72. The year covers 66 to 69 and the age starts at
  // 72, so only the letters in 70 and 71 remain visible.
  const std::string cognome40(40, 'c');
  Esegui("Due. Cifre. 01/06/1980.\r\n"
         "Tre. " + cognome40 + ". 02/06/1900.\r\n"
         "Uno. Anno. 03/06/2025.\r\n"
         "Dieci. Anni. 04/06/2016.\r\n"
         "Senza. Anno. 05/06/0000.\r\n"
         "Futuro. Nato. 06/06/2030.\r\n"
         "Neonato. Oggi. 07/06/2026.\r\n"
         "Corto. Anno. 08/06/72.\r\n",
         {0, true}, {"giorni.fst", "6"});
  const Screen& s = Pagina(0);
  const std::string vuoto(9, ' ');
  EXPECT_EQ(Riga(s, 11, 66, 80), "198O  46 anni  ");
  EXPECT_EQ(Riga(s, 12, 66, 80), "19OOcc126 anni ");  // the age over the surname's last letter
  EXPECT_EQ(Riga(s, 12, 70, 71), "cc");
  EXPECT_EQ(Riga(s, 13, 66, 80), "2O25  1 anno   ");
  EXPECT_EQ(Riga(s, 14, 66, 80), "2O16  1O anni  ");
  // Year 0000 means no year: both the year and the age columns stay blank, while the person is
  // still listed and counted.
  EXPECT_EQ(Riga(s, 15, 66, 80), "      " + vuoto);
  EXPECT_EQ(Riga(s, 16, 66, 80), "2O3O  " + vuoto);
  // Born this year gives age 0, which is shown; only a negative age, as for 2030, is left out.
  EXPECT_EQ(Riga(s, 17, 66, 80), "2O26  O anni   ");
  // The two-digit year 72 is read as 1972, hence 2026 - 1972 = 54.
  EXPECT_EQ(Riga(s, 18, 66, 80), "1972  54 anni  ");
  EXPECT_EQ(RigaSenzaCoda(s, 19), std::string(20, ' ') + "8 Persone su 8 compiono gli anni in Giugno");
}

TEST_F(GiorniEdEta, TogetherTheAgeIsTheOneAtTheNextBirthdayAndMonthZeroTakesThisYears) {
  device.ImpostaOggi(2026, 12, 29);
  const std::string file = "Capodanno. A. 01/01/2000.\r\nOggi. B. 29/12/2000.\r\n";
  Esegui(file, {7, true});
  // The text starts at column 13, so offset 59 is column 72, where the age begins.
  EXPECT_EQ(Riga(Pagina(0), 11, 13, 80).substr(59), "26 anni  ");
  // The window reaches 1 January 2027, so Capodanno turns 27, though listed from 29 December 2026.
  EXPECT_EQ(Riga(Pagina(0), 12, 13, 80).substr(59), "27 anni  ");
  EXPECT_EQ(Riga(Pagina(0), 12, 13, 21), "Capodanno");

  AvviaConsole(device);
  // Month 0 takes each birthday in the current year, so 1 January 2026 comes first and gives 26
  // instead of 27.
  Esegui(file, {0, true}, {"giorni.fst", "0"});
  const Screen& s = device.SchermiAlleLetture().back();
  EXPECT_EQ(Riga(s, 11, 13, 21), "Capodanno");
  EXPECT_EQ(Riga(s, 11, 72, 78), "26 anni");  // 1 January of this year
  EXPECT_EQ(Riga(s, 12, 72, 78), "26 anni");
}

}  // namespace
