/*
 * Runs the report, or its choice of month and file alone, on a scripted console in a temporary
 * directory and compares the screens with rows written out by hand or built by small helpers. A
 * test writes its data file, sets the command line, the date and the keys, and only then starts
 * the run, which reads them as it goes. The device keeps one screen for each key read, so the
 * pages are examined after the report has returned and cleared the console. Value-parameterized
 * tables cover the command lines, the missing files, the empty lists and the page breaks; single
 * tests cover decoding, control codes, order, pipes and midnight. Command line, options and open
 * data file are state shared with the program.
 */
#include "app/report_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/arguments.h"
#include "app/options.h"
#include "data/data_file.h"
#include "data/reader.h"
#include "testing/reader_records.h"
#include "testing/temp_dir.h"
#include "testing/console_fixture.h"
#include "testing/command_line.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kCornice = 0x0F;
constexpr std::uint8_t kPagina = 0x70;
// The page attribute with its top bit set, 0x70 + 0x80, which is the blink bit of a text-mode
// attribute.
constexpr std::uint8_t kLampeggiante = 0xF0;

const std::string kFileLungo = "elenco_dei_compleanni_di_tutta_la_famiglia.fst";  // 46 characters
// Tells a cut by characters from a cut by bytes: 40 characters of this name are 80 bytes, while
// its first 40 bytes would show only 20 characters.
const std::string kFileAccentato = [] {  // 45 characters of two bytes each
  std::string nome;
  for (int i = 0; i < 45; ++i) nome += "\xC3\xA8";
  return nome;
}();
// NOME starts in column 13, COGNOME in 33 (12 + 4 + 16 = 32 cells before it) and DATA NASCITA in
// 56.
const std::string kTitoli = std::string(12, ' ') + "NOME" + std::string(16, ' ') + "COGNOME" +
                            std::string(16, ' ') + "DATA NASCITA";

std::string Ripeti(std::string_view s, int volte) {
  std::string r;
  for (int i = 0; i < volte; ++i) r += s;
  return r;
}

// Raises a-z alone, as the program does with a typed name; the bytes of an accented letter pass
// through unchanged.
std::string Maiuscolo(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A report run in a directory of its own, with the command line it is given.
class Esecuzione : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // June is the month expected wherever the arguments give none. Tests that need another day set
    // it again before they run.
    device.ImpostaOggi(2026, 6, 15);
    cartella_.Entra();
  }

  // Binary mode keeps the line ends exactly as the test writes them. The temporary stream is
  // closed at the end of the statement, so the content is in the file before the report opens it.
  static void File(const std::string& nome, const std::string& contenuto) {
    std::ofstream(nome, std::ios::binary) << contenuto;
  }

  void Argomenti(std::vector<std::string> argomenti) { riga_di_comando_.Imposta(std::move(argomenti)); }

  // Runs the whole report, a key ready for every pause.
  void Esegui(std::vector<std::string> argomenti) {
    Argomenti(std::move(argomenti));
    // More keys than any list run through here has pauses; those left over do no harm.
    device.Tasti(std::string(10, ' '));
    // -1 is the result expected of a report that returns normally, against 128 when the file
    // cannot be opened. A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
    const Screen& s = SchermoConsole();
    // The report ends by clearing the screen in the frame's attribute and restoring the cursor, so
    // what it listed can be seen only in the screens kept at the key reads.
    for (int riga = 1; riga <= 25; ++riga) {
      ASSERT_EQ(RigaSenzaCoda(s, riga), "") << riga;
      ASSERT_TRUE(RigaConAttributo(s, riga, kCornice)) << riga;
    }
    EXPECT_EQ(s.CursoreColonna(), 1);
    EXPECT_EQ(s.CursoreRiga(), 1);
    EXPECT_EQ(s.Forma(), (FormaCursore{6, 7}));
  }

  // Counted from 0: the screen as it stood when key read n + 1 was made. A page that was never
  // reached makes at() throw, which fails the test instead of reading past the end.
  const Screen& Pagina(std::size_t n) { return device.SchermiAlleLetture().at(n); }

 private:
  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
};

// Month and file choice: the table of the command lines a user may type.
struct CasoScelta {
  std::vector<std::string> argomenti;
  // 0 asks for every month.
  TipoMese mese;
  std::string nome_file;
  std::string prima_riga;  // of the file opened
};

// The command line as typed, so that each case reads as what the user did.
void StampaArgomenti(const std::vector<std::string>& argomenti, std::ostream* os) {
  *os << "festiva4";
  // A long argument is cut to 20 characters, dots included: the 46-character file name prints as
  // "elenco_dei_comple...".
  for (const auto& a : argomenti) *os << ' ' << (a.size() > 20 ? a.substr(0, 17) + "..." : a);
}

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// CasoScelta; without it a failing case would be printed as raw bytes.
void PrintTo(const CasoScelta& c, std::ostream* os) { StampaArgomenti(c.argomenti, os); }

class Scelta : public Esecuzione, public ::testing::WithParamInterface<CasoScelta> {};

// Every file is present in every case and holds its own name, so a wrong choice opens a real file
// and shows up in the line read, not as a failed open.
TEST_P(Scelta, TheArgumentsChooseTheMonthAndTheFile) {
  File("DEFAULT.FST", "Default.\r\n");
  File("tebro.fst", "Tebro.\r\n");
  File("ab", "ab.\r\n");
  File("13", "13.\r\n");
  File("Misto.Fst", "Misto.\r\n");
  File(kFileLungo, "Lungo.\r\n");
  File("citt\xC3\xA0.fst", "Citt\xC3\xA0.\n");
  File(kFileAccentato, "Accenti.\n");

  const CasoScelta& caso = GetParam();
  Argomenti(caso.argomenti);
  EXPECT_EQ(SceltaMese(), caso.mese);
  // Sets NomeFile and opens FileDati, the two that the next checks read. The name shown and the
  // file opened are checked apart, because they come from different strings: the decoded,
  // upper-cased name and the path.
  ApreFileDati();
  EXPECT_EQ(NomeFile, caso.nome_file);
  RigaLetta riga;
  LeggiRiga(FileDati, riga);
  EXPECT_EQ(Utf8DellaRiga(riga), caso.prima_riga);
  // Nothing is drawn when the file opens.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), r), "") << r;
}

// A lone argument short enough to be a month is never taken as a file: "ab" is no month either, so
// the result is June and DEFAULT.FST although a file ab exists. With two arguments the second
// gives the month, whatever the first is. The month of 39 zeros and "12" is 41 characters long;
// cut at 40 it would read as 1, not 12.
INSTANTIATE_TEST_SUITE_P(
    Esecuzione, Scelta,
    ::testing::Values(CasoScelta{{}, 6, "DEFAULT.FST", "Default."},
                      CasoScelta{{"4"}, 4, "DEFAULT.FST", "Default."},
                      CasoScelta{{"0"}, 0, "DEFAULT.FST", "Default."},
                      CasoScelta{{"04"}, 4, "DEFAULT.FST", "Default."},
                      CasoScelta{{"$C"}, 12, "DEFAULT.FST", "Default."},
                      CasoScelta{{"tebro.fst"}, 6, "TEBRO.FST", "Tebro."},
                      CasoScelta{{"ab"}, 6, "DEFAULT.FST", "Default."},   // a file, but too short a name
                      CasoScelta{{"13"}, 6, "DEFAULT.FST", "Default."},   // likewise; and no month
                      CasoScelta{{"tebro.fst", "0"}, 0, "TEBRO.FST", "Tebro."},
                      CasoScelta{{"ab", "4"}, 4, "DEFAULT.FST", "Default."},
                      CasoScelta{{"misto.fst", "$0c"}, 12, "MISTO.FST", "Misto."},  // stored as Misto.Fst
                      // the month read whole, as the start-up check read it
                      CasoScelta{{"tebro.fst", std::string(39, '0') + "12"}, 12, "TEBRO.FST", "Tebro."},
                      CasoScelta{{kFileLungo}, 6, Maiuscolo(kFileLungo).substr(0, 40), "Lungo."},
                      // Shown decoded, opened by the bytes typed; 40 characters,
                      // however many bytes they take.
                      CasoScelta{{"citt\xC3\xA0.fst"}, 6, "CITTà.FST", "Città."},
                      CasoScelta{{kFileAccentato}, 6, Ripeti("è", 40), "Accenti."}));

struct CasoMancante {
  std::vector<std::string> argomenti;
  // The whole of the row where the cursor stood.
  std::string messaggio;
};

void PrintTo(const CasoMancante& c, std::ostream* os) { StampaArgomenti(c.argomenti, os); }

class FileMancante : public Esecuzione, public ::testing::WithParamInterface<CasoMancante> {};

// The file is opened before the frame is drawn, so the message lands at the shell's cursor and the
// rest of the screen keeps what it had.
TEST_P(FileMancante, MessageAtTheCursorAndCode128) {
  File("tebro.fst", "Tebro.\r\n");
  device.CursoreIniziale(1, 5);  // under a shell prompt
  // Started again here, after the cursor's place is set, so that the console begins on row 5.
  AvviaConsole(device);
  AltezzaCursore(12, 12);  // as the start-up check leaves it
  Argomenti(GetParam().argomenti);

  EXPECT_EQ(CodiceDiUscita(StampaElencoMese), 128);
  const Screen& s = SchermoConsole();
  EXPECT_EQ(RigaSenzaCoda(s, 5), GetParam().messaggio);
  EXPECT_EQ(RigaSenzaCoda(s, 6), "  Proramma abortito! <==");
  EXPECT_TRUE(RigaConAttributo(s, 5, 0x07));
  for (int r : {1, 2, 3, 4, 7, 8, 9, 10, 25}) EXPECT_EQ(RigaSenzaCoda(s, r), "") << r;
  // Two lines of message from row 5 leave the cursor at the start of row 7.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(s.Forma(), (FormaCursore{12, 12}));  // left as it was
}

// tebro.fst exists in the directory, so sub/tebro.fst shows that the folder is not dropped from
// the path. In the last case the two bytes of the accented letter have become the single byte of
// its screen cell, still in lower case because only a-z are raised.
INSTANTIATE_TEST_SUITE_P(
    Esecuzione, FileMancante,
    ::testing::Values(CasoMancante{{}, "Errore #2 durante l'apertura del file DEFAULT.FST"},
                      CasoMancante{{"4"}, "Errore #2 durante l'apertura del file DEFAULT.FST"},
                      CasoMancante{{"nothere.fst", "4"}, "Errore #2 durante l'apertura del file NOTHERE.FST"},
                      CasoMancante{{"sub/tebro.fst"}, "Errore #2 durante l'apertura del file SUB/TEBRO.FST"},
                      CasoMancante{{kFileLungo},
                                   "Errore #2 durante l'apertura del file " + Maiuscolo(kFileLungo).substr(0, 40)},
                      CasoMancante{{"nessuna_citt\xC3\xA0.fst", "4"},
                                   "Errore #2 durante l'apertura del file NESSUNA_CITT\x85.FST"}));

// The empty month: the headings make way for the line for nobody.
struct CasoVuoto {
  std::string contenuto;
  std::string mese;
  std::string riga10, riga11;
};

// Gives the size, not the text, which may hold line breaks.
void PrintTo(const CasoVuoto& c, std::ostream* os) {
  *os << "month " << c.mese << ", " << (c.contenuto.empty() ? "empty file" : "file of " + std::to_string(c.contenuto.size()) + " bytes");
}

class FileVuoto : public Esecuzione, public ::testing::WithParamInterface<CasoVuoto> {};

// With a month given and nobody found, the report steps back one row and clears the headings, so
// its line takes row 10. With month 0 the headings stay there and the total follows on row 11.
TEST_P(FileVuoto, NobodyOrZeroTotal) {
  File("DEFAULT.FST", GetParam().contenuto);
  Esegui({GetParam().mese});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen& s = Pagina(0);
  EXPECT_EQ(RigaSenzaCoda(s, 10), GetParam().riga10);
  EXPECT_EQ(RigaSenzaCoda(s, 11), GetParam().riga11);
  EXPECT_TRUE(RigaConAttributo(s, 10, kPagina));
  // The prompt's 16 characters are centred in 80 columns: 32 cells before it, so columns 33 to 48.
  EXPECT_EQ(Riga(s, 25, 33, 48), "<premi un tasto>");
}

const std::string kNessunoAprile = std::string(16, ' ') + "NESSUNO COMPIE GLI ANNI NEL MESE DI Aprile";
const std::string kNote = "; nota\r\n   ;altra nota\r\n";

// The person of May counts as a record but not for April, so the line for nobody still appears:
// the number listed decides, not the number read. The zero of the total is shown as a letter O.
INSTANTIATE_TEST_SUITE_P(Esecuzione, FileVuoto,
                         ::testing::Values(CasoVuoto{"", "4", kNessunoAprile, ""},
                                           CasoVuoto{kNote, "4", kNessunoAprile, ""},
                                           CasoVuoto{"Ugo. Neri. 10/05/1970.\r\n", "4", kNessunoAprile, ""},
                                           CasoVuoto{"", "0", kTitoli, std::string(20, ' ') + "O Persone in elenco"},
                                           CasoVuoto{kNote, "0", kTitoli, std::string(20, ' ') + "O Persone in elenco"}));

// Persons 1..n of April, written in the file from the last day to the first,
// with two persons of May and a note among them.
std::string Aprile(int n) {
  std::string file = "; persone di aprile\r\n";
  // The falling order means the rows come out right only if the report sorts them by day.
  for (int giorno = n; giorno >= 1; --giorno) {
    file += "Persona" + std::to_string(giorno) + ". Cognome. " + (giorno < 10 ? "0" : "") +
            std::to_string(giorno) + "/04/1980.\r\n";
    // The two of May go in only when n is 5 or more. They raise the count of records to n + 2 and
    // must not appear in the list; the note raises nothing.
    if (giorno == 5) file += "Maggio. Uno. 01/05/1980.\r\nMaggio. Due. 02/05/1980.\r\n";
  }
  return file;
}

// The person row of day `giorno` of Aprile(), as the screen shows it.
std::string RigaAprile(int giorno) {
  // Each resize pads to the cell before the next field: surname in column 33, day in 53, year in
  // 66.
  std::string riga(12, ' ');
  riga += "Persona" + std::to_string(giorno);
  riga.resize(32, ' ');
  riga += "Cognome";
  riga.resize(52, ' ');
  std::string numero = std::to_string(giorno);
  // Only the day's digits are changed, before they join the row: person 10 shows "1O Aprile",
  // while the name keeps its zero as Persona10.
  for (char& c : numero)
    if (c == '0') c = 'O';
  riga += (giorno < 10 ? " " : "") + numero + " Aprile";
  riga.resize(65, ' ');
  return riga + "198O";
}

struct CasoPagine {
  int persone;
  bool nome_lungo;
  // Persons fill the rows from here to 23: 13 of them from row 11, 12 from row 12.
  int prima_riga;                  // of the first page's persons
  std::string ultima_pagina[3];    // rows 11 to 13 after the pause
};

void PrintTo(const CasoPagine& c, std::ostream* os) {
  *os << c.persone << " persons" << (c.nome_lungo ? ", long file name" : "");
}

class Pagine : public Esecuzione, public ::testing::WithParamInterface<CasoPagine> {};

TEST_P(Pagine, ThirteenRowsAPage) {
  const CasoPagine& caso = GetParam();
  const std::string nome = caso.nome_lungo ? kFileLungo : "aprile.fst";
  File(nome, Aprile(caso.persone));
  Esegui({nome, "4"});

  // A full page pauses even when nobody is left to list. With 13 persons the cursor reaches row 24
  // after the last one, the key is awaited, and the second page holds the totals alone.
  ASSERT_EQ(device.SchermiAlleLetture().size(), 2u);
  const Screen& prima = Pagina(0);
  EXPECT_EQ(RigaSenzaCoda(prima, caso.prima_riga - 1), kTitoli);
  int giorno = 1;
  for (int riga = caso.prima_riga; riga <= 23; ++riga, ++giorno) {
    EXPECT_EQ(RigaSenzaCoda(prima, riga), RigaAprile(giorno)) << riga;
    EXPECT_TRUE(RigaConAttributo(prima, riga, kPagina)) << riga;
  }
  EXPECT_EQ(RigaSenzaCoda(prima, 24), "");

  const Screen& ultima = Pagina(1);
  for (int riga = 1; riga <= 8; ++riga)
    EXPECT_EQ(Riga(ultima, riga), Riga(prima, riga)) << riga;  // the frame stays
  EXPECT_EQ(RigaSenzaCoda(ultima, 9), "");
  EXPECT_EQ(RigaSenzaCoda(ultima, 10), kTitoli);
  // An empty expected string checks that nothing of the first page is left on that row.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RigaSenzaCoda(ultima, 11 + i), caso.ultima_pagina[i]) << 11 + i;
  EXPECT_EQ(Riga(ultima, 25, 33, 48), "<premi un tasto>");
}

INSTANTIATE_TEST_SUITE_P(
    Esecuzione, Pagine,
    ::testing::Values(
        CasoPagine{13, false, 11, {std::string(20, ' ') + "13 Persone su 15 compiono gli anni in Aprile", "", ""}},
        CasoPagine{14, false, 11,
                   {RigaAprile(14), std::string(20, ' ') + "14 Persone su 16 compiono gli anni in Aprile", ""}},
        // A file name that pushes the headings to row 11: 12 persons on the
        // first page, then pages as usual.
        CasoPagine{13, true, 12,
                   {RigaAprile(13), std::string(20, ' ') + "13 Persone su 15 compiono gli anni in Aprile", ""}}));

TEST_F(Esecuzione, TheFrameShowsTheFileNameDecoded) {
  // The literal is split after \x99 and \xB3 because a hex escape takes in every hex digit that
  // follows, and the next letters, e and d, are such digits.
  const std::string nome = "compleanni_d\xE2\x80\x99" "estate_\xC5\x81\xC3\xB3" "d\xC5\xBA.fst";  // d’estate_Łódź
  File(nome, "Ugo. Neri. 10/04/1970.\n");
  Esegui({nome, "4"});
  const Screen& s = Pagina(0);
  EXPECT_EQ(RigaUtf8(s, 6), std::string(16, ' ') + "Elenco delle persone nel file COMPLEANNI_D’ESTATE_ŁóDź.FST");
  // The substr is only a row's 12 leading blanks. The name and surname fill 20 cells each, which
  // puts the date in column 53 and the year in 66.
  EXPECT_EQ(RigaSenzaCoda(s, 11), RigaAprile(0).substr(0, 12) + "Ugo" + std::string(17, ' ') + "Neri" +
                                      std::string(16, ' ') + "1O Aprile    197O");
}

// Backspaces, bells, form feeds, escapes inside names: each stands in its
// cell as a glyph, and the pages still hold 13 rows.
TEST_F(Esecuzione, ControlCodesInNamesKeepThePages) {
  std::string file;
  // Each record ends with a bare \r, so the count of 14 on the last page also shows that \r alone
  // ends a line.
  for (int giorno = 14; giorno >= 1; --giorno)
    file += "Per\x0Csona" + std::to_string(giorno) + ". Co\bgn\aome\x1B. " + (giorno < 10 ? "0" : "") +
            std::to_string(giorno) + "/04/1980.\r";
  File("aprile.fst", file);
  Esegui({"aprile.fst", "4"});

  ASSERT_EQ(device.SchermiAlleLetture().size(), 2u);
  // Starts from the plain row and overwrites cells in place. The surname with its three codes
  // takes 10 cells instead of 7 and the name one more than before; both use up padding, so the
  // date keeps its columns.
  const auto riga = [](int giorno) {
    std::string r = RigaAprile(giorno);
    const std::string nome = "Per\x0Csona" + std::to_string(giorno);
    r.replace(12, nome.size(), nome);
    r.replace(32, 10, "Co\bgn\aome\x1B");
    return r;
  };
  for (int r = 11; r <= 23; ++r) EXPECT_EQ(RigaSenzaCoda(Pagina(0), r), riga(r - 10)) << r;
  EXPECT_EQ(RigaSenzaCoda(Pagina(0), 24), "");
  EXPECT_EQ(RigaSenzaCoda(Pagina(1), 11), riga(14));
  EXPECT_EQ(RigaSenzaCoda(Pagina(1), 12), std::string(20, ' ') + "14 Persone su 14 compiono gli anni in Aprile");
}

TEST_F(Esecuzione, LongFileNameAndNobodyOfTheMonth) {
  File(kFileLungo, "");
  Esegui({kFileLungo, "4"});
  const Screen& s = Pagina(0);
  // The name starts in column 47, which leaves 34 cells on the row. It is cut at 40 characters, so
  // 6 go on to row 7 and the month moves down to row 8.
  EXPECT_EQ(Riga(s, 6, 47, 80), Maiuscolo(kFileLungo).substr(0, 34));
  EXPECT_EQ(RigaSenzaCoda(s, 7), Maiuscolo(kFileLungo).substr(34, 6));
  EXPECT_EQ(Riga(s, 8, 47, 52), "Aprile");
  EXPECT_EQ(RigaSenzaCoda(s, 10), "");
  // One row lower than with a short name, because the headings it replaces stood on row 11.
  EXPECT_EQ(RigaSenzaCoda(s, 11), kNessunoAprile);
}

// An 80-column row with these texts placed from these columns.
std::string RigaAttesa(std::initializer_list<std::pair<int, std::string_view>> pezzi) {
  // Columns count from 1. Each text replaces as many blanks as it is long, so the others stay in
  // place as long as it ends by column 80.
  std::string riga(80, ' ');
  for (const auto& [colonna, testo] : pezzi) riga.replace(static_cast<std::size_t>(colonna - 1), testo.size(), testo);
  // Trailing blanks go, to match RigaSenzaCoda. On a row of blanks alone the search gives npos,
  // and npos + 1 is 0, so the result is empty.
  riga.erase(riga.find_last_not_of(' ') + 1);
  return riga;
}

// The blank line counts as a record and the lines starting with ; do not, even when indented:
// three of April, two of May and the blank one make the 6 of the total. The two born on the 3rd
// keep the order of the file.
TEST_F(Esecuzione, MonthListInDayOrderCountsEveryRecordAndBlinksToday) {
  device.ImpostaOggi(2026, 4, 3);
  File("DEFAULT.FST",
       "Quindici. Aprile. 15/04/1971.\r\n"
       "; una nota\r\n"
       "Tre. Primo. 03/04/1960.\r\n"
       "Maggio. Uno. 01/05/1990.\r\n"
       "\r\n"
       ";\r\n"
       "Tre. Secondo. 03/04/60.\r\n"
       "  ; nota\r\n"
       "Maggio. Due. 20/05/1990.\r\n"
       ";fine\r\n");
  Esegui({"4"});

  const Screen& s = Pagina(0);
  EXPECT_EQ(RigaSenzaCoda(s, 11), RigaAttesa({{13, "Tre"}, {33, "Primo"}, {53, " 3 Aprile"}, {66, "196O"}}));
  EXPECT_EQ(RigaSenzaCoda(s, 12), RigaAttesa({{13, "Tre"}, {33, "Secondo"}, {53, " 3 Aprile"}, {66, "196O"}}));
  EXPECT_EQ(RigaSenzaCoda(s, 13), RigaAttesa({{13, "Quindici"}, {33, "Aprile"}, {53, "15 Aprile"}, {66, "1971"}}));
  EXPECT_EQ(RigaSenzaCoda(s, 14), std::string(20, ' ') + "3 Persone su 6 compiono gli anni in Aprile");
  EXPECT_TRUE(RigaConAttributo(s, 11, kLampeggiante, 13, 15));
  EXPECT_TRUE(RigaConAttributo(s, 12, kLampeggiante, 53, 61));
  EXPECT_TRUE(RigaConAttributo(s, 13, kPagina));
  EXPECT_TRUE(RigaConAttributo(s, 14, kPagina));
  // Three tones for each of the two rows that fall on today.
  EXPECT_EQ(device.Toni().size(), 6u);
}

// Dates that no calendar has are listed too, not dropped, and sorted like the others.
TEST_F(Esecuzione, EveryPersonByMonthThenDay) {
  File("tebro.fst",
       "Tebro. Morvalesi.   01/04/1972.\r\n"
       "Tredici. Mese. 01/13/1990.\r\n"
       "\r\n"
       "Negativo. Mese. -1/-1/1985.\r\n"
       "Dicembre. Fine. 31/12/2000.\r\n"
       "Zero. Giorno. 00/03/1990.\r\n"
       "Febbraio. Ultimo. 31/02/1990.\r\n");
  Esegui({"tebro.fst", "0"});

  const Screen& s = Pagina(0);
  EXPECT_EQ(RigaSenzaCoda(s, 6), std::string(16, ' ') + "Elenco di tutte le persone nel file TEBRO.FST");
  EXPECT_EQ(RigaSenzaCoda(s, 7), "");
  EXPECT_EQ(RigaSenzaCoda(s, 10), kTitoli);
  // A day below 1 leaves its columns blank, and a month outside the twelve is shown as a number.
  // Zero comes before Febbraio because equal keys stay in file order. The blank line is one of the
  // 7 persons.
  const std::string attese[] = {
      RigaAttesa({{13, "Negativo"}, {33, "Mese"}, {56, "-1"}, {66, "1985"}}),
      RigaAttesa({{58, "/"}}),  // the blank line
      RigaAttesa({{13, "Zero"}, {33, "Giorno"}, {56, "Marzo"}, {66, "199O"}}),
      RigaAttesa({{13, "Febbraio"}, {33, "Ultimo"}, {53, "31 Febbraio"}, {66, "199O"}}),  // the same key
      RigaAttesa({{13, "Tebro"}, {33, "Morvalesi"}, {53, " 1 Aprile"}, {66, "1972"}}),
      RigaAttesa({{13, "Dicembre"}, {33, "Fine"}, {53, "31 Dicembre"}, {66, "2OOO"}}),
      RigaAttesa({{13, "Tredici"}, {33, "Mese"}, {53, " 1 13"}, {66, "199O"}}),
      std::string(20, ' ') + "7 Persone in elenco",
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RigaSenzaCoda(s, 11 + i), attese[i]) << 11 + i;
}

TEST_F(Esecuzione, APipeThatCannotBeRewoundIsReadFromItsStart) {
  ASSERT_EQ(mkfifo("tubo.fst", 0600), 0);
  // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
  // thread of its own while the report opens the other end.
  std::thread scrittore([] { std::ofstream("tubo.fst", std::ios::binary) << "Tebro. Morvalesi.   01/04/1972.\r\n"; });
  Argomenti({"tubo.fst", "4"});
  device.Tasti(" ");
  const int codice = CodiceDiUscita(StampaElencoMese);
  // Joined before any check: Pagina throws if no page was kept, and destroying a thread still
  // joinable would end the whole test program.
  scrittore.join();
  EXPECT_EQ(codice, -1);
  EXPECT_EQ(RigaSenzaCoda(Pagina(0), 11), RigaAttesa({{13, "Tebro"}, {33, "Morvalesi"}, {53, " 1 Aprile"}, {66, "1972"}}));
}

// Today is taken once for the whole run: a list that passes midnight
// between two pages keeps the day it started with for the month, the rows
// that blink with their tones, the ages and the totals.
TEST_F(Esecuzione, ARunThatPassesMidnightKeepsOneToday) {
  std::string righe;
  for (int i = 1; i <= 20; ++i) righe += "Persona" + std::to_string(i) + ". Fine. 31/12/2000.\r\n";
  // Would enter the list if the month were taken again after midnight. It is still counted, hence
  // 21 records for 20 persons.
  righe += "Capo. Danno. 01/01/2000.\r\n";
  File("anno.fst", righe);
  device.ImpostaOggi(2026, 12, 31);
  // Midnight comes while the first page waits for its key.
  device.OggiDalTempo(60'000, {2027, 1, 1});
  // The first key comes at 120'000, after the date has changed at 60'000, so the second page is
  // written when the device already says 2027.
  device.Tasti(std::string(3, ' '), 120'000);
  Opzioni con_eta;
  con_eta.eta = true;
  ImpostaOpzioni(con_eta);
  // No month is given, so it has to come from the date on which the report starts.
  Argomenti({"anno.fst"});
  const int codice = CodiceDiUscita(StampaElencoMese);
  // Put back before the first assertion, which could leave the test and let later ones run with
  // ages shown.
  ImpostaOpzioni({});
  ASSERT_EQ(codice, -1);
  ASSERT_GE(device.SchermiAlleLetture().size(), 2u);

  const Screen& primo = Pagina(0);
  const Screen& secondo = Pagina(1);
  EXPECT_NE(RigaSenzaCoda(primo, 7).find("Dicembre"), std::string::npos) << RigaSenzaCoda(primo, 7);
  for (int riga = 11; riga <= 23; ++riga) {
    EXPECT_TRUE(RigaConAttributo(primo, riga, kLampeggiante, 13, 20)) << "page 1, row " << riga;
    // 2026 - 2000; an age worked out from the new date would be 27.
    EXPECT_EQ(Riga(primo, riga, 72, 78), "26 anni") << "page 1, row " << riga;
  }
  // 13 of the 20 fill the first page, so 7 are left for rows 11 to 17 and the total falls on row
  // 18.
  for (int riga = 11; riga <= 17; ++riga) {
    EXPECT_TRUE(RigaConAttributo(secondo, riga, kLampeggiante, 13, 20)) << "page 2, row " << riga;
    EXPECT_EQ(Riga(secondo, riga, 72, 78), "26 anni") << "page 2, row " << riga;
  }
  EXPECT_EQ(RigaSenzaCoda(secondo, 18).find("Capo"), std::string::npos) << "a person of January in December's list";
  EXPECT_EQ(RigaSenzaCoda(secondo, 18), std::string(20, ' ') + "2O Persone su 21 compiono gli anni in Dicembre");
  // Three tones for each of the twenty.
  EXPECT_EQ(device.Toni().size(), 60u);
}

}  // namespace
