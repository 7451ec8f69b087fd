#include "data/reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/unicode.h"
#include "data/data_file.h"
#include "data/integer.h"
#include "testing/memory_source.h"
#include "testing/reader_records.h"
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

  // Every record, read as the report run reads them; then read again from
  // the first line, which must give the same.
  static std::vector<TipoPersona> Persone() {
    const std::vector<TipoPersona> persone = PersoneLette();
    FileDati.Riapri();
    const std::vector<TipoPersona> ancora = PersoneLette();
    EXPECT_EQ(ancora, persone) << "read again from the first line";
    return persone;
  }

 private:
  static std::vector<TipoPersona> PersoneLette() {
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

std::string Ripeti(std::string_view s, int volte) {
  std::string r;
  for (int i = 0; i < volte; ++i) r += s;
  return r;
}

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
  EXPECT_EQ(PrimoCar(RigaLetta()), ' ');
  EXPECT_EQ(PrimoCar(RigaLetta("    ")), ' ');
  EXPECT_EQ(PrimoCar(RigaLetta("   ;")), ';');
  EXPECT_EQ(PrimoCar(RigaLetta("  Tebro; ")), 'T');
  EXPECT_EQ(PrimoCar(RigaLetta("\t;")), ';');  // a tab is skipped like a blank
  EXPECT_EQ(PrimoCar(RigaLetta(" \t \t")), ' ');
}

TEST(PrelevaDaI, LeavesThePositionAfterTheFieldOrAtTheLastCharacter) {
  const RigaLetta s("ab. cd:");
  std::int16_t i = 1;
  TipoFrase campo("vecchio");
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "ab");
  EXPECT_EQ(i, 4);
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "cd:");  // as if a full stop followed the last character
  EXPECT_EQ(i, 8);
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "");
  EXPECT_EQ(i, 8);
  i = 9;
  PrelevaDaI(s, i, campo);
  EXPECT_EQ(campo, "");
  EXPECT_EQ(i, 9);
  // A line's last character that is a full stop is never looked at.
  const RigaLetta punto("ab. cd. ");
  i = 4;
  PrelevaDaI(punto, i, campo);
  EXPECT_EQ(campo, "cd");
  EXPECT_EQ(i, 8);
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
        // A line that does not end with a full stop (after its blanks and
        // tabs) reads as if one followed its last non-blank character.
        CasoRiga{"Tebro. Morvalesi. 01/04/1972", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Paolo. Verdi. 03/01/90", false, Persona("Paolo", "Verdi", 3, 1, 90)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972 \t ", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972. \t ", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Mario. Rossi", false, Persona("Mario", "Rossi", 0, 0, 0)},
        CasoRiga{"Mario. Rossi  ", false, Persona("Mario", "Rossi", 0, 0, 0)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972. ; nota", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        // Not so where that full stop would be the 256th character, nor in a
        // line cut at 255 characters: its last character is lost.
        CasoRiga{"T. M." + std::string(239, ' ') + "01/04/1972", false, Persona("T", "M", 1, 4, 1972)},
        CasoRiga{"T. M." + std::string(240, ' ') + "01/04/1972", false, Persona("T", "M", 1, 4, 197)},
        CasoRiga{"T. M." + std::string(240, ' ') + "01/04/1972xyz", false, Persona("T", "M", 1, 4, 197)},
        CasoRiga{"T. M." + std::string(230, ' ') + "01/04/1972" + std::string(20, ' '), false, Persona("T", "M", 1, 4, 0)},
        CasoRiga{"   ; una nota", true, {}},
        CasoRiga{";", true, {}},
        CasoRiga{"   ;", true, {}},
        CasoRiga{"\t; una nota dopo un tab", true, {}},
        CasoRiga{" \t \t;", true, {}},
        CasoRiga{"Te;bro. Morvalesi. 01/04/1972.", false, Persona("Te;bro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"X", false, Persona("X", "", 0, 0, 0)},
        CasoRiga{"", false, Persona("", "", 0, 0, 0)},
        CasoRiga{"     ", false, Persona("", "", 0, 0, 0)},
        CasoRiga{"Tebro.. 01/04/1972.", false, Persona("Tebro", ". 01/04/1972", 0, 0, 0)},
        CasoRiga{"Tebro. . Morvalesi. 01/04/1972.", false, Persona("Tebro", ". Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. De Morvalesi . 01/04/1972.", false, Persona("Tebro", "De Morvalesi ", 1, 4, 1972)},
        CasoRiga{std::string(45, 'N') + ". Morvalesi. 01/04/1972.", false,
                 Persona(std::string(40, 'N'), "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Tebro. Morvalesi. 01/04/1972. e altro testo", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        // Code-page-437 letters are stored as the characters they are.
        CasoRiga{"  \x80ngel\xA4. M\x81ller.01/04/1972.", false, Persona("Çngelñ", "Müller", 1, 4, 1972)},
        // Tabs count as blanks before each field and before the date; inside
        // a field they stay.
        CasoRiga{"\tTebro.\tMorvalesi.\t\t01/04/1972.", false, Persona("Tebro", "Morvalesi", 1, 4, 1972)},
        CasoRiga{"Te\tbro. De\tMorvalesi\t. \t 01/04/1972.", false, Persona("Te\tbro", "De\tMorvalesi\t", 1, 4, 1972)},
        CasoRiga{"Tebro. Morvalesi. 01/\t4/1972.", false, Persona("Tebro", "Morvalesi", 1, 0, 1972)},
        // UTF-8 names as they are written; the 40 columns of a field hold
        // 40 letters with their accents, or 20 wide characters.
        CasoRiga{"Andr\xC3\xA9. Mu\xC3\xB1oz. 01/04/1972.", false, Persona("André", "Muñoz", 1, 4, 1972)},
        CasoRiga{"\xC5\x81ucja. \xC8\x9Aurcanu. 01/04/1972.", false, Persona("Łucja", "Țurcanu", 1, 4, 1972)},
        CasoRiga{"Дмитрий. 王小明. 01/04/1972.", false, Persona("Дмитрий", "王小明", 1, 4, 1972)},
        CasoRiga{Ripeti("\xC3\xA8", 45) + ". Morvalesi. 01/04/1972.", false, Persona(Ripeti("è", 40), "Morvalesi", 1, 4, 1972)},
        CasoRiga{Ripeti("e\u0301", 45) + ". " + Ripeti("中", 21) + ". 01/04/1972.", false,
                 Persona(Ripeti("é", 40), Ripeti("中", 20), 1, 4, 1972)},
        // Accents stored apart are joined to their letters (NFC); one that no
        // letter takes stays with its letter, a column between them.
        CasoRiga{"Jose\u0301. Mu\u0308ller. 01/04/1972.", false, Persona("José", "Müller", 1, 4, 1972)},
        CasoRiga{std::string(39, 'N') + "q\u0301\u0327. M. 01/04/1972.", false,
                 Persona(std::string(39, 'N') + "q\u0327\u0301", "M", 1, 4, 1972)},
        // Letters of other scripts are kept as read where NFC leaves them
        // alone and taken apart where it does not: a mark after a Greek
        // letter joins it, a compatibility ideograph, a Hangul syllable
        // stored as its jamo and the angstrom sign become what NFC makes of
        // them, a mark of Arabic stays with its letter.
        CasoRiga{"Γιώργος. Παπα. 01/04/1972.", false,
                 Persona("Γιώργος", "Παπα", 1, 4, 1972)},
        CasoRiga{"豈王. 가Å. 01/04/1972.", false, Persona("豈王", "가Å", 1, 4, 1972)},
        CasoRiga{"مَحمد. א‏ב. 01/04/1972.", false,
                 Persona("مَحمد", "א‏ב", 1, 4, 1972)},
        // Cut at 40 columns in a short line: a Cyrillic name after its
        // 40th column, a Chinese one before a wide character that would
        // take columns 40 and 41 (or 41 and 42). Each surname follows a
        // name of its script, so that its characters are known already and
        // the surname is read at once from the line's masks.
        CasoRiga{"Д. " + std::string(30, 'N') + Ripeti("Д", 12) + ".x", false,
                 Persona("Д", std::string(30, 'N') + Ripeti("Д", 10), 0, 0, 0)},
        CasoRiga{Ripeti("Д", 45) + ". M. 01/04/1972.", false, Persona(Ripeti("Д", 40), "M", 1, 4, 1972)},
        CasoRiga{"中. " + std::string(39, 'N') + "中中. 01/04/1972.", false,
                 Persona("中", std::string(39, 'N'), 1, 4, 1972)},
        CasoRiga{"中. " + std::string(38, 'N') + "中中. 01/04/1972.", false,
                 Persona("中", std::string(38, 'N') + "中", 1, 4, 1972)},
        CasoRiga{std::string(38, 'N') + "中中. M. 01/04/1972.", false,
                 Persona(std::string(38, 'N') + "中", "M", 1, 4, 1972)},
        // Three bytes that only look like a sequence, an overlong form and a
        // surrogate, are code-page-437 characters, also where the character
        // the overlong form would stand for is known (from the name).
        CasoRiga{"\xC2\xA9\xE4\xB8\xAD. \xE0\x82\xA9\xE4\xB8\xAD. 01/04/1972.", false,
                 Persona("©中", "αé⌐中", 1, 4, 1972)},
        CasoRiga{"\xED\xA0\x80\xE4\xB8\xAD. \xED\xA0\x80\xE4\xB8\xAD. 01/04/1972.", false,
                 Persona("φáÇ中", "φáÇ中", 1, 4, 1972)},
        CasoRiga{"\xC4\xB8\xCE\xB1. \xE4\xB8N\xCE\xB1. 01/04/1972.", false,
                 Persona("ĸα", "Σ╕Nα", 1, 4, 1972)},
        // The same after a Greek letter, so that ĸ is looked up (and known)
        // where the surname's lead of three bytes is met.
        CasoRiga{"\xCE\xB1\xC4\xB8. \xCE\xB1\xE4\xB8N. 01/04/1972.", false,
                 Persona("αĸ", "αΣ╕N", 1, 4, 1972)},
        // A lead of two bytes before two continuation bytes, beside a
        // character of three that the same bits would make (中, U+4E2D,
        // known from the name), is a letter and a code-page-437 byte.
        CasoRiga{"中. \xD4\xB8\xAD. 01/04/1972.", false, Persona("中", "Ը¡", 1, 4, 1972)},
        // Lines of 64 to 127 bytes are split as the short ones, over masks of
        // their two halves: fields that cross byte 64, a line of exactly 64
        // bytes (its last character is no field's), of 127 and of 128.
        CasoRiga{std::string(30, 'N') + ". " + std::string(30, 'M') + ". 01/04/1972.", false,
                 Persona(std::string(30, 'N'), std::string(30, 'M'), 1, 4, 1972)},
        CasoRiga{std::string(25, 'N') + ". " + std::string(25, 'M') + ". 01/04/1972", false,
                 Persona(std::string(25, 'N'), std::string(25, 'M'), 1, 4, 1972)},
        CasoRiga{std::string(25, 'N') + ". " + std::string(25, 'M') + ". 01/04/1972.", false,
                 Persona(std::string(25, 'N'), std::string(25, 'M'), 1, 4, 1972)},
        CasoRiga{std::string(40, 'N') + ". Παπαδόπουλος. 01/04/1972.", false,
                 Persona(std::string(40, 'N'), "Παπαδόπουλος", 1, 4, 1972)},
        CasoRiga{"Tebro. " + Ripeti("Д", 40) + ". 01/04/1972." + std::string(27, 'x'), false,
                 Persona("Tebro", Ripeti("Д", 40), 1, 4, 1972)},
        CasoRiga{"Tebro. " + Ripeti("Д", 40) + ". 01/04/1972." + std::string(28, 'x'), false,
                 Persona("Tebro", Ripeti("Д", 40), 1, 4, 1972)},
        CasoRiga{"   ; " + Ripeti("Д", 40), true, {}},
        // ...a name of 63 bytes read from the line's masks, one of 64 read
        // by AssegnaLetto, each with a code-page-437 byte...
        CasoRiga{"\x80" + std::string(62, 'N') + ". M. 01/04/1972.", false,
                 Persona("Ç" + std::string(39, 'N'), "M", 1, 4, 1972)},
        CasoRiga{"\x80" + std::string(63, 'N') + ". M. 01/04/1972.", false,
                 Persona("Ç" + std::string(39, 'N'), "M", 1, 4, 1972)},
        // ...a mark stored apart, a code-page-437 byte that looks like a lead,
        // in a surname after the line's first bytes...
        CasoRiga{"Tebro. Mu\u0308ller. 01/04/1972. " + std::string(40, 'x'), false,
                 Persona("Tebro", "Müller", 1, 4, 1972)},
        CasoRiga{"Tebro. M\xD0~rvalesi. 01/04/1972. " + std::string(40, 'x'), false,
                 Persona("Tebro", "M╨~rvalesi", 1, 4, 1972)},
        // ...and a surname cut at 40 columns before a wide character that
        // would take columns 40 and 41.
        CasoRiga{"中. N" + Ripeti("中", 20) + ". 01/04/1972.", false, Persona("中", "N" + Ripeti("中", 19), 1, 4, 1972)},
        // A letter that looks like a full stop is a letter (U+2024, one dot
        // leader): the field goes on to the next full stop.
        CasoRiga{std::string(45, 'N') + "\xE2\x80\xA4 Morvalesi. 01/04/1972.", false,
                 Persona(std::string(40, 'N'), "01/04/1972", 0, 0, 0)},
        // Bytes that begin no valid sequence are code-page-437 characters.
        CasoRiga{"\xCE\x93\xC6\x92. M\xC3\x41rvalesi\xC1\xA9. 01/04/1972.", false,
                 Persona("Γƒ", "M├Arvalesi┴⌐", 1, 4, 1972)},
        // A date of 40 characters, two of them letters of two bytes: the
        // year is read to its 40th character, not to its 40th byte.
        CasoRiga{"T. M. \xC3\xBF\xC3\xBF/04/" + std::string(30, '0') + "1972.", false,
                 Persona("T", "M", 0, 4, 1972)},
        // C0, the byte just below the continuation bytes, continues nothing.
        CasoRiga{"\xCE\x93\xC0\xCE\xB1. \xC3\xC0. 01/04/1972.", false, Persona("Γ└α", "├└", 1, 4, 1972)},
        // The line's last character is a two-byte letter: it ends the last
        // field, as if a full stop followed it...
        CasoRiga{"Tebro. Morvalesi. 01/04/1972\xC3\xA8", false, Persona("Tebro", "Morvalesi", 1, 4, 0)},
        CasoRiga{"Tebro. Morval\xC3\xA8", false, Persona("Tebro", "Morvalè", 0, 0, 0)},
        CasoRiga{"Tebro. Morval\xC3\xA8.", false, Persona("Tebro", "Morvalè", 0, 0, 0)},
        // ...and the name before it has 39 characters: the letter is its 40th.
        CasoRiga{std::string(39, 'N') + "\xC3\xA8", false, Persona(std::string(39, 'N') + "è", "", 0, 0, 0)}));

// Dates written DD/MM/YYYY are read eight digits at a time: every day and
// month text of two bytes (those that can stand in a line), every byte
// between the parts and every year text of four usual characters give the
// reader the date that SpezzaData gives.
TEST_F(Lettore, TheFastDateReadingGivesWhatSpezzaDataGives) {
  std::string file;
  const auto riga = [&](const std::string& data) { file += "Tebro. Morvalesi. " + data + ".\r\n"; };
  const auto in_riga = [](int b) { return b != kCR && b != kLF && b != kCtrlZ; };
  for (int x = 0; x < 256; ++x) {
    if (!in_riga(x)) continue;
    for (int y = 0; y < 256; ++y) {
      if (!in_riga(y)) continue;
      const std::string parte{static_cast<char>(x), static_cast<char>(y)};
      riga(parte + "/04/1972");
      riga("01/" + parte + "/1972");
    }
    riga("99" + std::string(1, static_cast<char>(x)) + "09" + std::string(1, static_cast<char>(x)) + "1999");
  }
  const std::string cifre = "0123456789 +-$A";
  for (const char c1 : cifre)
    for (const char c2 : cifre)
      for (const char c3 : cifre)
        for (const char c4 : cifre) riga(std::string("01/04/") + c1 + c2 + c3 + c4);
  Dati(file);
  const std::vector<TipoPersona> attese = RecordDelMese(0, true);
  ASSERT_EQ(attese.size(), 2u * 253 * 253 + 253 + 15 * 15 * 15 * 15);
  Dati(file);
  const std::vector<TipoPersona> lette = RecordDelMese(0, false);
  ASSERT_EQ(lette.size(), attese.size());
  for (std::size_t i = 0; i < attese.size(); ++i) ASSERT_EQ(lette[i].DataNas, attese[i].DataNas) << "record " << i;
}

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

// A line is a note by the characters written, before any name is
// normalised: a Greek question mark (U+037E) is no semicolon, and the line
// is a record, whose name NFC then writes with the ";" the mark stands for.
TEST_F(Lettore, ALookAlikeOfTheSemicolonMakesNoNote) {
  Dati(" \xCD\xBE" "Tebro. Morvalesi. 01/04/1972.\n");
  TipoPersona p = Persona("A", "B", 1, 2, 3);
  bool trovata = false;
  PrelevaPersona(p, trovata);
  EXPECT_TRUE(trovata);
  EXPECT_EQ(p, Persona(";Tebro", "Morvalesi", 1, 4, 1972));
}

// Bytes of code page 437 that look like the lead of a sequence, beside a
// letter of another script, are read as code page 437.
TEST_F(Lettore, LeadLookAlikesOfCodePage437AreCodePage437) {
  Dati("\xDF~\xCE\xB1. \xEF~~\xD0\x94. 01/04/1972.\n");
  TipoPersona p;
  bool trovata = false;
  PrelevaPersona(p, trovata);
  EXPECT_TRUE(trovata);
  EXPECT_EQ(p, Persona("▀~α", "∩~~Д", 1, 4, 1972));
}

// The report of one month reads every record but copies the names of its
// own month's records only.
TEST_F(Lettore, ForOneMonthOnlyItsRecordsGetTheirNames) {
  Dati("Tebro. Morvalesi. 01/04/1972.\r\nAnna. Rossi. 15/05/1980.\r\nUgo. Neri. 02/04/1990.\r\n");
  TipoPersona p;
  bool trovata = false;
  PrelevaPersona(p, trovata, 4);
  EXPECT_TRUE(trovata);
  EXPECT_EQ(p, Persona("Tebro", "Morvalesi", 1, 4, 1972));
  PrelevaPersona(p, trovata, 4);
  EXPECT_TRUE(trovata);
  EXPECT_EQ(p, Persona("Tebro", "Morvalesi", 15, 5, 1980));
  PrelevaPersona(p, trovata, 4);
  EXPECT_EQ(p, Persona("Ugo", "Neri", 2, 4, 1990));

  Dati("Tebro. Morvalesi. 01/04/1972.\r\nAnna. Rossi. 15/05/1980.\r\n");
  PrelevaPersona(p, trovata, 0);
  PrelevaPersona(p, trovata, 0);
  EXPECT_EQ(p, Persona("Anna", "Rossi", 15, 5, 1980));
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

// A file as printf or a Linux editor writes it, and one to which lines were
// appended with echo: every line is a record.
TEST_F(Lettore, ALineOfLfEndsIsReadAsManyRecords) {
  Dati("; compleanni\nTebro. Morvalesi. 01/04/1972.\n\nAnna. Rossi. 15/04/1980.\n");
  EXPECT_EQ(Persone(), (std::vector<TipoPersona>{Persona("Tebro", "Morvalesi", 1, 4, 1972), Persona("", "", 0, 0, 0),
                                                 Persona("Anna", "Rossi", 15, 4, 1980)}));
  Dati("\xEF\xBB\xBF" "Tebro. Morvalesi. 01/04/1972.\r\nUgo. Neri. 02/05/1990.\r\nAnna. Rossi. 15/04/1980.\nLia. Sorba. 1/1/1.\n");
  const std::vector<TipoPersona> persone = Persone();
  ASSERT_EQ(persone.size(), 4u);
  EXPECT_EQ(persone[0], Persona("Tebro", "Morvalesi", 1, 4, 1972)) << "the byte order mark is no character of the name";
  EXPECT_EQ(persone[2], Persona("Anna", "Rossi", 15, 4, 1980));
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

// Random files, read by the program's reader and by the plain one: every
// line and every record must agree, however the reads cut the file.
class LetturaCasuale : public Lettore {
 protected:
  std::mt19937 caso_{20261224};

  int Tra(int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso_); }

  std::string Pezzo() {
    static const char* const kPezzi[] = {
        "Tebro", "Morvalesi", ".", ".", ". ", " ", "  ", "\t", ";", "\r", "\n", "\r\n", "\r\r\n", "\n\n",
        "01/04/1972", "1/4/72", "-1/$F/$FFFF", "99/99/99999", "/", "0", " 7", "\xC3\xA8", "\xC3\xB1",
        "\xC5\x81", "\xC5\xA1", "\xE2\x82\xAC", "\xE2\x80\xA6", "\xE2\x80\x89", "\xE4\xB8\xAD",
        "\xF0\x9F\x98\x80", "\xE2\x97\x8B", "\xCD\xBB", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xCD\xBE", "\xEF\xBC\x8E", "\x80", "\xFF", "\x82\x8A\xA4", "\b\a\x1B\x7F", "\xEF\xBB\xBF",
        // Two-byte letters at both ends of their range, in and out of code
        // page 437 (Greek, f with hook), a lead byte before another lead
        // byte or ASCII, overlong forms; letters that read as several
        // characters (with blanks) or as none.
        "\xC2\x80", "\xDF\xBF", "\xCE\x93", "\xC6\x92", "\xC4\xB2", "\xC2\xC3\xA9", "\xDF" "A", "\xC1\xA9",
        "\xE0\x80\xAF", "\xE2\x85\x93", "\xE2\x80\x8B", "\xE2\x84\xA2"};
    const int scelta = Tra(0, 99);
    if (scelta < 2) return std::string(static_cast<std::size_t>(Tra(200, 600)), static_cast<char>('a' + Tra(0, 25)));
    if (scelta < 4) {
      std::string accenti;
      for (int i = Tra(100, 300); i > 0; --i) accenti += "\xC3\xA0";
      return accenti;
    }
    if (scelta < 5) return "\x1A";
    if (scelta < 6) {
      // A line of at most 255 bytes whose letters read as more than 255
      // characters.
      std::string terzi;
      for (int i = Tra(40, 85); i > 0; --i) terzi += "\xE2\x85\x93";
      return terzi;
    }
    if (scelta < 10) return std::string(1, static_cast<char>(Tra(0, 255)));
    return kPezzi[Tra(0, static_cast<int>(std::size(kPezzi)) - 1)];
  }

  // A person line of the usual short form with two-byte letters in it: of
  // code page 437, read as one other character, as several or as a
  // separator; names past 40 characters; now and then a letter in the date,
  // or last on a line that may be cut short.
  std::string PersonaConLettere() {
    static const char* const kLettere[] = {"\xC3\xA8", "\xC3\xB1", "\xCE\x93", "\xC5\x81", "\xC5\xA1", "\xC5\x93", "\xCD\xBE",
                                           "\xC4\xB2", "\xC2\xA0", "\xDF\xBF",
                                           // other scripts, marks, characters NFC changes, bidi
                                           // controls, bytes that look like a sequence
                                           "\xCE\xB1", "\xD7\x90", "\xD9\x8E", "\xCC\x81", "\xE4\xB8\xAD", "\xE3\x81\x82",
                                           "\xEF\xA4\x80", "\xE1\x84\x80", "\xE1\x85\xA1", "\xE2\x80\x8F", "\xED\xA0\x80",
                                           "\xE0\x80\x80", "\xF0\x9F\x98\x80", "a", "Z", "7", " ", "\t", ".", ";",
                                           // Greek and Cyrillic beside those NFC changes, a
                                           // hole and a mark, and C0 alone
                                           "\xCF\x89", "\xCE\x87", "\xCE\xA2", "\xD0\x94", "\xD2\x83", "\xC0"};
    const auto lettera = [&] { return kLettere[Tra(0, static_cast<int>(std::size(kLettere)) - 1)]; };
    std::string riga = Tra(0, 3) == 0 ? " " : "";
    for (const int massimo : {45, 12}) {
      for (int i = Tra(0, massimo); i > 0; --i) riga += Tra(0, 2) == 0 ? lettera() : "e";
      riga += ". ";
    }
    riga += std::to_string(Tra(10, 28)) + (Tra(0, 4) == 0 ? kLettere[Tra(0, 9)] : "/") + "0" + std::to_string(Tra(1, 9)) + "/1980.";
    // Cut short, the line may end in a name, on a letter.
    if (Tra(0, 4) == 0) riga.resize(static_cast<std::size_t>(Tra(0, static_cast<int>(riga.size()))));
    if (Tra(0, 4) == 0) riga += lettera();
    return riga + (Tra(0, 1) == 0 ? "\n" : "\r\n");
  }

  // A person line whose name and surname have 39 to 42 columns of ASCII
  // and two-byte letters (Latin, Greek, Cyrillic, a mark now and then), so
  // that the 40th column falls on either kind.
  std::string PersonaAlLimite() {
    static const char* const kLettere[] = {"\xC3\xA8", "\xC5\x81", "\xCE\xB1", "\xD0\x94", "\xCF\x89", "\xC2\xA0"};
    const auto nome = [&] {
      std::string n;
      for (int colonne = Tra(39, 42); colonne > 0; --colonne) {
        const int scelta = Tra(0, 9);
        n += scelta < 6 ? std::string(1, static_cast<char>('a' + Tra(0, 25))) : kLettere[Tra(0, static_cast<int>(std::size(kLettere)) - 1)];
        if (scelta == 9) n += "\xCC\x81";
      }
      return n;
    };
    // Now and then without its final full stop, or with blanks after it.
    return nome() + ". " + nome() + ". " + std::to_string(Tra(10, 28)) + "/0" + std::to_string(Tra(1, 9)) +
           (Tra(0, 2) == 0 ? "/1980" : "/1980.") + (Tra(0, 2) == 0 ? " \t" : "") + "\n";
  }

  std::string File(std::size_t misura) {
    std::string file = Tra(0, 9) == 0 ? "\xEF\xBB\xBF" : "";
    while (file.size() < misura) {
      file += Pezzo();
      // Mostly person lines of the regular form, so that fields and dates
      // are exercised as much as line ends.
      if (Tra(0, 3) == 0) file += "Nome. Cognome.  " + std::to_string(Tra(1, 31)) + "/0" + std::to_string(Tra(1, 9)) + "/1980.\r\n";
      else if (Tra(0, 2) == 0) file += PersonaConLettere();
    }
    // The end of the data rarely comes early.
    for (char& c : file)
      if (c == 26 && Tra(0, 3) != 0) c = 'z';
    return file;
  }

  std::size_t PerLettura() {
    static const std::size_t kMisure[] = {1, 2, 3, 5, 64, 4096, 100000};
    return kMisure[Tra(0, static_cast<int>(std::size(kMisure)) - 1)];
  }

  // The same lines in place as read a character at a time, and the same
  // records from the program's reader as from the plain one.
  void Confronta(const std::string& file) {
    FileTesto f;
    f.Apri(std::make_unique<SorgenteProva>(file, PerLettura()));
    const std::vector<std::string> righe = RigheDelFile(f, false);
    f.Apri(std::make_unique<SorgenteProva>(file, PerLettura()));
    ASSERT_EQ(RigheDelFile(f, true), righe) << testing::PrintToString(file);
    ConfrontaMese(file, 0);
  }

  void ConfrontaMese(const std::string& file, TipoMese mese) {
    FileDati.Apri(std::make_unique<SorgenteProva>(file, PerLettura()));
    const std::vector<TipoPersona> attese = RecordDelMese(mese, true);
    FileDati.Apri(std::make_unique<SorgenteProva>(file, PerLettura()));
    const std::vector<TipoPersona> lette = RecordDelMese(mese, false);
    ASSERT_EQ(lette, attese) << testing::PrintToString(file);
  }
};

TEST_F(LetturaCasuale, SmallFilesReadAsThePlainReading) {
  for (int n = 0; n < 3000; ++n) {
    Confronta(File(static_cast<std::size_t>(Tra(0, 400))));
    if (HasFatalFailure()) return;
  }
}

// A report of one month copies the names of that month's records only; the
// other records leave them as they were, whatever their letters.
TEST_F(LetturaCasuale, FilesReadForOneMonthAsThePlainReading) {
  for (int n = 0; n < 1500; ++n) {
    const std::string file = File(static_cast<std::size_t>(Tra(0, 400)));
    ConfrontaMese(file, static_cast<TipoMese>(Tra(1, 9)));
    if (HasFatalFailure()) return;
  }
}

// Names and surnames cut at their 40th column, or just before it.
TEST_F(LetturaCasuale, NamesAboutFortyColumnsLongCutAsThePlainReading) {
  for (int n = 0; n < 300; ++n) {
    std::string file;
    for (int righe = Tra(1, 12); righe > 0; --righe) file += PersonaAlLimite();
    Confronta(file);
    if (HasFatalFailure()) return;
  }
}

// Larger than the read buffer, so that lines, line ends and UTF-8 letters
// fall across its end.
TEST_F(LetturaCasuale, FilesLargerThanTheBufferReadAsThePlainReading) {
  for (int n = 0; n < 12; ++n) {
    Confronta(File(static_cast<std::size_t>(Tra(64 * 1024, 200 * 1024))));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
