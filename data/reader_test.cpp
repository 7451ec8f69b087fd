#include "data/reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "testing/memory_source.h"
#include "testing/temp_dir.h"
#include "testing/console_fixture.h"

// How gtest shows a person when a comparison fails.
void PrintTo(const TipoPersona& p, std::ostream* os) {
  *os << '"' << p.Nome.view() << "\" \"" << p.Cognome.view() << "\" " << int(p.DataNas.Giorno) << '/'
      << int(p.DataNas.Mese) << '/' << p.DataNas.Anno;
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The reader always works on FileDati; each test gives it its bytes.
class Lettore : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    NomeFile.Assegna("TEBRO.FST");
  }
  static void Dati(std::string byte) { FileDati.Apri(std::make_unique<SorgenteProva>(std::move(byte))); }

  // Every record, read as the report run reads them.
  static std::vector<TipoPersona> Persone() {
    std::vector<TipoPersona> persone;
    while (!FineDati() && persone.size() < 100) {
      TipoPersona p;
      bool trovata = false;
      PrelevaPersona(p, trovata);
      if (trovata) persone.push_back(p);
    }
    return persone;
  }
};

TipoPersona Persona(std::string_view nome, std::string_view cognome, int giorno, int mese, int anno) {
  return {nome, cognome,
          {static_cast<TipoGiorno>(giorno), static_cast<TipoMese>(mese), static_cast<std::uint16_t>(anno)}};
}

// One call of the reader finds no record and leaves the person it was
// handed as it was.
void NessunRecordInUnaChiamata() {
  const TipoPersona prima = Persona("Tebro", "Morvalesi", 1, 4, 1972);
  TipoPersona p = prima;
  bool trovata = true;
  PrelevaPersona(p, trovata);
  EXPECT_FALSE(trovata);
  EXPECT_EQ(p, prima);
}

TEST(PrimoCar, FirstNonBlankIncludingTheLastCharacter) {
  EXPECT_EQ(PrimoCar(TipoRiga()), ' ');
  EXPECT_EQ(PrimoCar(TipoRiga("    ")), ' ');
  EXPECT_EQ(PrimoCar(TipoRiga("   ;")), ';');
  EXPECT_EQ(PrimoCar(TipoRiga("  Tebro; ")), 'T');
  EXPECT_EQ(PrimoCar(TipoRiga("\t;")), '\t');
}

TEST(PrelevaDaI, LeavesThePositionAfterTheFieldOrAtTheLastCharacter) {
  const TipoRiga s("ab. cd");
  std::int16_t i = 1;
  TipoFrase campo("vecchio");
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "ab");
  EXPECT_EQ(i, 4);
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "c");  // the line's last character is never looked at
  EXPECT_EQ(i, 6);
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "");
  EXPECT_EQ(i, 6);
  i = 9;
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "");
  EXPECT_EQ(i, 9);
}

TEST(SpezzaData, ByCharacterPosition) {
  TipoGiorno g = 9;
  TipoMese m = 9;
  std::uint16_t a = 9;
  SpezzaData(TipoRiga("-1/-1/-1"), g, m, a);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(m, 255);
  EXPECT_EQ(a, 65535);
  SpezzaData(TipoRiga("$F/$A/$12345"), g, m, a);  // the year keeps its low 16 bits
  EXPECT_EQ(g, 15);
  EXPECT_EQ(m, 10);
  EXPECT_EQ(a, 0x2345);
  SpezzaData(TipoRiga("300470000"), g, m, a);  // no separator needed: positions 3 and 6 are skipped
  EXPECT_EQ(g, 30);
  EXPECT_EQ(m, 47);
  EXPECT_EQ(a, 0);
  SpezzaData(TipoRiga("01/04/70000"), g, m, a);
  EXPECT_EQ(a, 70000 - 65536);
  SpezzaData(TipoRiga("0"), g, m, a);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(a, 0);
}

struct CasoRiga {
  std::string riga;
  bool nota;
  TipoPersona persona;
};
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << '"' << c.riga << '"'; }

class RigaDelFile : public Lettore, public ::testing::WithParamInterface<CasoRiga> {};

TEST_P(RigaDelFile, BecomesAPersonOrANote) {
  const CasoRiga& caso = GetParam();
  Dati(caso.riga + "\r\n");
  const std::vector<TipoPersona> persone = Persone();
  if (caso.nota) {
    EXPECT_TRUE(persone.empty());
  } else {
    ASSERT_EQ(persone.size(), 1u);
    EXPECT_EQ(persone[0], caso.persona);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Righe, RigaDelFile,
    ::testing::Values(
        CasoRiga{"Tebro. Morvalesi.   01/04/1972.", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972", false, Persona("Tebro", "Morvalesi", 1, 4, 197)},
        CasoRiga{"   ; una nota", true, {}},
        CasoRiga{";", true, {}},
        CasoRiga{"   ;", true, {}},
        CasoRiga{"\t; non una nota", false, Persona("\t; non una not", "", 0, 0, 0)},
        CasoRiga{"Te;bro. Morvalesi. 01/04/1972.", false, Persona("Te;bro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"X", false, Persona("", "", 0, 0, 0)},
        CasoRiga{"", false, Persona("", "", 0, 0, 0)},
        CasoRiga{"     ", false, Persona("", "", 0, 0, 0)},
        CasoRiga{"Tebro.. 01/04/1972.", false, Persona("Tebro", ". 01/04/1972", 0, 0, 0)},
        CasoRiga{"Tebro. . Morvalesi. 01/04/1972.", false, Persona("Tebro", ". Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. De Morvalesi . 01/04/1972.", false, Persona("Tebro", "De Morvalesi ", 1, 4, 1972)},
        CasoRiga{std::string(45, 'N') + ". Morvalesi. 01/04/1972.", false,
                 Persona(std::string(40, 'N'), "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972. e altro testo", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"  \x80ngel\xA4. M\x81ller.01/04/1972.", false, Persona("\x80ngel\xA4", "M\x81ller", 1, 4, 1972)}));

struct CasoData {
  std::string campo;  // what stands between the surname's full stop and the date's
  int giorno, mese, anno;
};
void PrintTo(const CasoData& c, std::ostream* os) { *os << '"' << c.campo << '"'; }

class CampoData : public Lettore, public ::testing::WithParamInterface<CasoData> {};

TEST_P(CampoData, DayMonthAndYearAreReadByPosition) {
  const CasoData& caso = GetParam();
  Dati("Tebro. Morvalesi." + caso.campo + ".\r\n");
  const std::vector<TipoPersona> persone = Persone();
  ASSERT_EQ(persone.size(), 1u);
  EXPECT_EQ(persone[0].DataNas.Giorno, caso.giorno) << caso.campo;
  EXPECT_EQ(persone[0].DataNas.Mese, caso.mese) << caso.campo;
  EXPECT_EQ(persone[0].DataNas.Anno, caso.anno) << caso.campo;
}

INSTANTIATE_TEST_SUITE_P(Date, CampoData,
                         ::testing::Values(CasoData{" 01/04/1972", 1, 4, 1972}, CasoData{" 01/04/72", 1, 4, 72},
                                           CasoData{" 01-04-1972", 1, 4, 1972}, CasoData{" 1/4/72", 0, 0, 0},
                                           CasoData{" 01/ 4/ 1972", 1, 4, 1972}, CasoData{"1/04/1972", 0, 0, 972},
                                           CasoData{" 1/04/1972", 0, 0, 972}, CasoData{" 01/04/1972 ", 1, 4, 0},
                                           CasoData{" 01/04/1972x", 1, 4, 0}, CasoData{" 99/13/1972", 99, 13, 1972},
                                           CasoData{" -1/-1/-1", 255, 255, 65535}, CasoData{" 01.04.1972", 1, 0, 0},
                                           CasoData{" ", 0, 0, 0}, CasoData{"", 0, 0, 0}));

TEST_F(Lettore, AnEmptyFileHasNoRecordAndLeavesThePersonAlone) {
  Dati("");
  EXPECT_TRUE(FineDati());
  NessunRecordInUnaChiamata();
}

TEST_F(Lettore, NotesOnlyGiveNoRecordInOneCall) {
  Dati("; prima\r\n   ; seconda\r\n;\r\n\x1A");
  EXPECT_FALSE(FineDati());
  NessunRecordInUnaChiamata();
  EXPECT_TRUE(FineDati());
}

TEST_F(Lettore, AWholeFile) {
  Dati(
      "; compleanni di famiglia\r\n"
      "Tebro. Morvalesi.   01/04/1972.\r\n"
      "\r\r\n"
      "   \r\n"
      "Anna. Rossi. 15/04/1980.\r"
      "; nota in fondo\r\n"
      "Ugo. Neri. 02/05/1990.\x1A"
      "Non. Letto. 01/01/2000.\r\n");
  EXPECT_EQ(Persone(), (std::vector<TipoPersona>{
                           Persona("Tebro", "Morvalesi", 1, 4, 1972),
                           Persona("", "", 0, 0, 0),  // CR CR LF: an empty line between the CRs
                           Persona("", "", 0, 0, 0),
                           Persona("", "", 0, 0, 0),
                           Persona("Anna", "Rossi", 15, 4, 1980),
                           Persona("Ugo", "Neri", 2, 5, 1990),
                       }));
}

TEST_F(Lettore, LineFeedsAloneMakeOneLine) {
  Dati("Tebro. Morvalesi. 01/04/1972.\nAnna. Rossi. 15/04/1980.\n");
  EXPECT_EQ(Persone(), (std::vector<TipoPersona>{Persona("Tebro", "Morvalesi", 1, 4, 1972)}));
  Dati("  ;Tebro. Morvalesi. 01/04/1972.\nAnna. Rossi. 15/04/1980.\n");
  EXPECT_TRUE(Persone().empty());
}

TEST_F(Lettore, ALineOfMoreThan255CharactersThenANormalOne) {
  Dati("Tebro. Morvalesi. 01/04/" + std::string(300, '1') + ".\r\nAnna. Rossi. 15/04/1980.\r\n");
  const std::vector<TipoPersona> persone = Persone();
  ASSERT_EQ(persone.size(), 2u);
  EXPECT_EQ(persone[0].DataNas, (TipoData{1, 4, 0}));  // the year keeps 34 digits of the cut field: too many to convert
  EXPECT_EQ(persone[1], Persona("Anna", "Rossi", 15, 4, 1980));
}

// The failure message stands at the cursor, in the current colours, over
// what the screen showed; the rest of those rows stays as it was.
TEST_F(Lettore, AFailedReadIsReportedOverTheScreenAndEndsWith128) {
  const std::string prima = "Tebro. Morvalesi. 01/04/1972.\r\n";
  FileDati.Apri(SorgenteCheFallisce(prima + "Anna. Rossi.\r\n", prima.size() + 2, EIO));
  SetTextAttr(0x1E);
  GotoXY(1, 12);
  Write(std::string(80, '#'));
  Write(std::string(80, '#'));
  TextColor(0);
  TextBackground(7);
  GotoXY(5, 12);

  TipoPersona p;
  bool trovata = false;
  PrelevaPersona(p, trovata);
  ASSERT_TRUE(trovata);
  EXPECT_EQ(CodiceDiUscita([&] { PrelevaPersona(p, trovata); }), 128);

  const Screen& s = SchermoConsole();
  const std::string messaggio = "Errore #5 durante la lettura dal file TEBRO.FST";
  EXPECT_EQ(Riga(s, 12), "####" + messaggio + std::string(80 - 4 - messaggio.size(), '#'));
  EXPECT_EQ(AttributiRiga(s, 12, 1, 4), "1E 1E 1E 1E");
  EXPECT_TRUE(RigaConAttributo(s, 12, 0x70, 5, 4 + static_cast<int>(messaggio.size())));
  EXPECT_TRUE(RigaConAttributo(s, 12, 0x1E, 5 + static_cast<int>(messaggio.size()), 80));
  const std::string abortito = "  Proramma abortito! <==";
  EXPECT_EQ(Riga(s, 13), abortito + std::string(80 - abortito.size(), '#'));
  EXPECT_TRUE(RigaConAttributo(s, 13, 0x70, 1, static_cast<int>(abortito.size())));
  EXPECT_EQ(s.CursoreColonna(), 1);
  EXPECT_EQ(s.CursoreRiga(), 14);
}

// After the last line end the end test itself reads, and fails: that is a
// read failure too, not the end of a file in which nobody else is listed.
TEST_F(Lettore, AFailureOfTheEndTestIsReported) {
  const std::string riga = "Tebro. Morvalesi. 01/04/1972.\r\n";
  FileDati.Apri(SorgenteCheFallisce(riga + riga, riga.size(), EIO));
  std::vector<TipoPersona> persone;
  EXPECT_EQ(CodiceDiUscita([&] { persone = Persone(); }), 128);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 1), "Errore #5 durante la lettura dal file TEBRO.FST");

  FileDati.Apri(SorgenteCheFallisce(riga + riga, riga.size(), EIO));
  TipoPersona p;
  bool trovata = false;
  PrelevaPersona(p, trovata);
  EXPECT_EQ(CodiceDiUscita([&] { PrelevaPersona(p, trovata); }), 128) << "the end test of PrelevaPersona";
}

// A directory opens for reading on Linux and fails at its first read, which
// is the end test before the first record.
TEST_F(Lettore, ADirectoryIsAReadFailureNotAnEmptyFile) {
  const CartellaTemporanea cartella;
  NomeFile.Assegna("CARTELLA");
  FileDati.Apri(cartella().string());
  ASSERT_EQ(FileDati.Stato(), 0);
  FileDati.Riapri();

  EXPECT_EQ(CodiceDiUscita([] { Persone(); }), 128);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 1), "Errore #21 durante la lettura dal file CARTELLA");
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 2), "  Proramma abortito! <==");

  FileDati.Riapri();
  TipoPersona p;
  bool trovata = true;
  EXPECT_EQ(CodiceDiUscita([&] { PrelevaPersona(p, trovata); }), 128);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 3), "Errore #21 durante la lettura dal file CARTELLA");
}

}  // namespace
