/*
 * Draws the frame, headings and pauses on the console fixture's screen, then reads cells,
 * attributes and cursor back. Every test starts from the file name DEFAULT.FST, which fixes the
 * columns expected on row 6; a test that needs another name sets it before calling Schermo. Keys
 * are queued on the device ahead of Pausa, and the number of reads and the screens kept at each
 * read show what the pause took and what it displayed.
 */
#include "report/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "data/data_file.h"
#include "testing/console_fixture.h"

namespace {

constexpr std::uint8_t kCornice = 0x0F;  // white on black
// The page asks for background 15, but the attribute keeps three bits of it: 15 becomes 7, hence
// 0x70 and not 0xF0.
constexpr std::uint8_t kPagina = 0x70;   // black on light grey

class Cornice : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    NomeFile.Assegna("DEFAULT.FST");
  }
  const Screen& S() { return SchermoConsole(); }
};

TEST_F(Cornice, MonthFrameCellByCell) {
  Schermo(4);
  for (int riga = 1; riga <= 8; ++riga) EXPECT_TRUE(RigaConAttributo(S(), riga, kCornice)) << riga;
  for (int riga = 9; riga <= 24; ++riga) {
    EXPECT_TRUE(RigaConAttributo(S(), riga, kPagina)) << riga;
    EXPECT_EQ(RigaSenzaCoda(S(), riga), "") << riga;
  }
  EXPECT_TRUE(RigaConAttributo(S(), 25, kCornice));
  EXPECT_EQ(RigaSenzaCoda(S(), 25), "");

  EXPECT_EQ(RigaSenzaCoda(S(), 1), "");
  // The title is set at column 25, so 24 blanks come first.
  EXPECT_EQ(RigaSenzaCoda(S(), 2), std::string(24, ' ') + "F  E  S  T  I  V  A  N  T  I   4");
  EXPECT_EQ(RigaSenzaCoda(S(), 3), "");
  EXPECT_EQ(RigaSenzaCoda(S(), 4), "  " + std::string(RigaCrediti));
  EXPECT_EQ(RigaSenzaCoda(S(), 5), "");
  EXPECT_EQ(Riga(S(), 6, 1, 16), std::string(16, ' '));
  EXPECT_EQ(RigaSenzaCoda(S(), 6).substr(16), "Elenco delle persone nel file DEFAULT.FST");
  // 16 blanks and the 30 characters of the label, its last space included, put the name at column
  // 47. On row 7, 29 blanks and 17 characters put the month at the same column.
  EXPECT_EQ(Riga(S(), 6, 47, 57), "DEFAULT.FST");
  EXPECT_EQ(Riga(S(), 7, 1, 29), std::string(29, ' '));
  EXPECT_EQ(RigaSenzaCoda(S(), 7).substr(29), "nate nel mese di Aprile");
  EXPECT_EQ(Riga(S(), 7, 47, 52), "Aprile");
  EXPECT_EQ(RigaSenzaCoda(S(), 8), "");

  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 10);
  EXPECT_EQ(TextAttr(), kPagina);
}

TEST_F(Cornice, EveryPersonFrameHasNoMonthLine) {
  Schermo(0);
  EXPECT_EQ(RigaSenzaCoda(S(), 6), std::string(16, ' ') + "Elenco di tutte le persone nel file DEFAULT.FST");
  // This label has 36 characters after the 16 blanks, so the name starts at column 53 rather than
  // 47.
  EXPECT_EQ(Riga(S(), 6, 53, 63), "DEFAULT.FST");
  EXPECT_EQ(RigaSenzaCoda(S(), 7), "");
  EXPECT_TRUE(RigaConAttributo(S(), 7, kCornice));
  EXPECT_TRUE(RigaConAttributo(S(), 9, kPagina));
  EXPECT_EQ(WhereY(), 10);
  EXPECT_EQ(TextAttr(), kPagina);
}

TEST_F(Cornice, TheHelpScreenFrameHasNoFileName) {
  NomeFile.Svuota();
  Schermo(0);
  EXPECT_EQ(RigaSenzaCoda(S(), 6), std::string(16, ' ') + "Elenco di tutte le persone nel file");
  EXPECT_EQ(WhereY(), 10);
}

// A file line that reaches column 80 wraps and pushes the rest of the frame,
// and so the headings, one row down.
struct NomeLungo {
  TipoMese mese;
  std::size_t lunghezza;
  // The cursor's row after Schermo: 10, or 11 once the name has reached column 80.
  int riga_finale;
};

// GoogleTest finds this by its name and parameter type, and shows the case in words rather than as
// raw bytes.
void PrintTo(const NomeLungo& c, std::ostream* os) {
  *os << "month " << int(c.mese) << ", name of " << c.lunghezza;
}

class FileLungo : public Cornice, public ::testing::WithParamInterface<NomeLungo> {};

TEST_P(FileLungo, FileLineWrapsOnlyFromColumn80) {
  const NomeLungo caso = GetParam();
  std::string nome;
  for (std::size_t i = 0; i < caso.lunghezza; ++i) nome += static_cast<char>('A' + i % 26);
  NomeFile.Assegna(nome);
  Schermo(caso.mese);

  const std::size_t inizio = caso.mese == 0 ? 53 : 47;
  // From column 47 there is room for 34 characters, from column 53 for 28. A name of exactly that
  // length fills the row and still wraps the cursor, which leaves row 7 blank: substr at the
  // name's own length is valid and empty.
  const std::size_t sulla_riga = std::min<std::size_t>(nome.size(), 80 - inizio + 1);
  EXPECT_EQ(Riga(S(), 6, static_cast<int>(inizio), static_cast<int>(inizio + sulla_riga - 1)),
            nome.substr(0, sulla_riga));
  if (caso.riga_finale == 11) {
    EXPECT_EQ(RigaSenzaCoda(S(), 7), nome.substr(sulla_riga));
  }
  // The month line is three rows above the final cursor: row 7 normally, row 8 after a wrap. With
  // month 0 the same row is blank but must still have the frame's colours.
  const int riga_mese = caso.riga_finale - 3;
  if (caso.mese != 0) {
    EXPECT_EQ(Riga(S(), riga_mese, 47, 52), "Aprile");
  }
  EXPECT_TRUE(RigaConAttributo(S(), riga_mese, kCornice));
  EXPECT_TRUE(RigaConAttributo(S(), 9, kPagina));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), caso.riga_finale);
}

// For each label, one name ending at column 79, one filling column 80 and one running past it.
INSTANTIATE_TEST_SUITE_P(Cornice, FileLungo,
                         ::testing::Values(NomeLungo{4, 33, 10}, NomeLungo{4, 34, 11}, NomeLungo{4, 40, 11},
                                           NomeLungo{0, 27, 10}, NomeLungo{0, 28, 11}, NomeLungo{0, 40, 11}));

TEST_F(Cornice, HeadingsOnTheCurrentRowInItsColours) {
  Schermo(4);
  DescriviCampi();
  // The headings start at columns 13, 33 and 56.
  EXPECT_EQ(RigaSenzaCoda(S(), 10), std::string(12, ' ') + "NOME" + std::string(16, ' ') + "COGNOME" +
                                        std::string(16, ' ') + "DATA NASCITA");
  EXPECT_EQ(Riga(S(), 10, 56, 67), "DATA NASCITA");
  EXPECT_TRUE(RigaConAttributo(S(), 10, kPagina));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 11);
}

TEST_F(Cornice, PrintXWritesFortyCharactersFromTheColumnAndStaysOnTheRow) {
  GotoXY(5, 3);
  PrintX(56, "DATA NASCITA");
  EXPECT_EQ(WhereX(), 68);
  EXPECT_EQ(WhereY(), 3);

  GotoXY(1, 4);
  // 45 characters are cut to 40, so from column 2 the cursor stops at column 42.
  PrintX(2, std::string(40, 'a') + "bbbbb");
  EXPECT_EQ(RigaSenzaCoda(S(), 4), " " + std::string(40, 'a'));
  EXPECT_EQ(WhereX(), 42);

  // A column off the screen is ignored: the text goes where the cursor is.
  GotoXY(7, 5);
  PrintX(81, "qui");
  EXPECT_EQ(Riga(S(), 5, 7, 9), "qui");
  GotoXY(7, 6);
  PrintX(0, "qui");
  EXPECT_EQ(Riga(S(), 6, 7, 9), "qui");
}

TEST_F(Cornice, PauseShowsThePromptThenEmptiesThePage) {
  Schermo(4);
  // A copy, not a reference: S() shows the live screen, and rows 1 to 8 are compared with this
  // state after the pause.
  const Screen cornice = S();
  DescriviCampi();
  // Rows 11 to 23 hold the 13 persons of a full page, which leaves the cursor on row 24.
  for (int riga = 11; riga <= 23; ++riga) {
    PrintX(13, "Persona");
    WriteLn();
  }
  device.Tasti("x");
  Pausa();

  // The screen as it was when the key was read; the prompt is gone once Pausa returns.
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen& in_attesa = device.SchermiAlleLetture()[0];
  EXPECT_EQ(RigaSenzaCoda(in_attesa, 25), std::string(32, ' ') + "<premi un tasto>");
  EXPECT_TRUE(RigaConAttributo(in_attesa, 25, kCornice));
  EXPECT_EQ(Riga(in_attesa, 10, 13, 16), "NOME");
  EXPECT_EQ(Riga(in_attesa, 23, 13, 19), "Persona");

  for (int riga = 1; riga <= 8; ++riga)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(S().At(x, riga), cornice.At(x, riga)) << x << "," << riga;
  for (int riga = 9; riga <= 24; ++riga) {
    EXPECT_EQ(RigaSenzaCoda(S(), riga), "") << riga;
    EXPECT_TRUE(RigaConAttributo(S(), riga, kPagina)) << riga;
  }
  EXPECT_EQ(RigaSenzaCoda(S(), 25), "");
  EXPECT_TRUE(RigaConAttributo(S(), 25, kCornice));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 10);
  EXPECT_EQ(TextAttr(), kPagina);
}

// A key without a code of its own comes as 0 and its scan code: one key,
// one pause. The next pause waits for the next key.
TEST_F(Cornice, AKeyOfTwoCodesEndsOnePauseOnly) {
  Schermo(4);
  // The lengths are given because a literal that begins with a zero byte would otherwise make an
  // empty string. The reads add up over the pauses: 2, then 3, then 5.
  device.Tasti(std::string("\0P", 2) + "x" + std::string("\0\x44", 2));
  EXPECT_TRUE(Pausa());
  EXPECT_EQ(device.Letture(), 2);
  EXPECT_TRUE(Pausa());
  EXPECT_EQ(device.Letture(), 3);
  EXPECT_TRUE(Pausa());
  EXPECT_EQ(device.Letture(), 5);
}

// Esc, q and Q end the report at the pause, the page left as it is; a scan
// code with the same value (Alt-F10 comes as 0 and 'q') turns the page.
TEST_F(Cornice, EscAndQAskToEndButAScanCodeTurnsThePage) {
  for (const std::string_view tasto : {"q", "Q", "\x1b"}) {
    Schermo(4);
    PrintX(13, "Persona");
    // The first pause must take both codes of the arrow-like key. If it left 'q' behind, the
    // second pause would end on that and not on the key under test.
    device.Tasti(std::string("\0q", 2) + std::string(tasto));
    EXPECT_TRUE(Pausa());
    EXPECT_EQ(Riga(S(), 10, 13, 19), "       ");
    // The first pause put the cursor back on row 10, so this text lands where the check looks for
    // it.
    PrintX(13, "Persona");
    EXPECT_FALSE(Pausa());
    EXPECT_EQ(Riga(S(), 10, 13, 19), "Persona");
  }
}

}  // namespace
