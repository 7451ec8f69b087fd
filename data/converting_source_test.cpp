/*
 * Checks the conversion from the raw bytes to what the program reads: text in UTF-16 or in a named
 * character set goes into an in-memory source, passes through SorgenteDati, and comes out as lines
 * or records that are compared with the expected UTF-8. Most cases are repeated with several read
 * sizes, because a cut can fall inside a character, a byte order mark or a line end and must not
 * change the result. FileDati and AvvisoSostituzione are process-wide, so a test that reads
 * through FileDati opens its own source first.
 */
#include "data/converting_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/text_file.h"
#include "testing/memory_source.h"
#include "testing/reader_records.h"

namespace {

using namespace std::string_literals;

// Names in several scripts, one of them outside the Basic Multilingual
// Plane (a surrogate pair in UTF-16).
const std::u16string kNomi =
    u"Jürgen. Größmann. 01/02/1990.\r\nΑλέξης. Παπαδόπουλος. 03/02/1985.\r\n李. 小龙. 27/02/1940.\r\n"
    u"Иван. Петров. 05/02/2000.\r\n😀Emo. Ji. 06/02/2001.\r\n";
const std::string kNomiUtf8 =
    "Jürgen. Größmann. 01/02/1990.\r\nΑλέξης. Παπαδόπουλος. 03/02/1985.\r\n李. 小龙. 27/02/1940.\r\n"
    "Иван. Петров. 05/02/2000.\r\n😀Emo. Ji. 06/02/2001.\r\n";

// Splits each unit by shifts, so the result does not depend on the machine's byte order: ü
// (U+00FC) gives FC 00 when `little`, else 00 FC. Surrogates are written unpaired if `testo` holds
// them so, which the tests of lone ones need.
std::string Utf16(std::u16string_view testo, bool little) {
  std::string byte = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t u : testo) {
    const char alto = static_cast<char>(u >> 8), basso = static_cast<char>(u & 0xFF);
    byte += little ? std::string{basso, alto} : std::string{alto, basso};
  }
  return byte;
}

// Every line of a file of these bytes read through the data file's
// conversion, handed out `per_lettura` bytes a read.
std::vector<std::string> Righe(const std::string& byte, const std::string& codifica, std::size_t per_lettura) {
  FileTesto& f = FileDati;
  f.Apri(SorgenteDati(std::make_unique<SorgenteProva>(byte, per_lettura), codifica));
  return RigheDelFile(f, true);
}

std::vector<std::string> RigheUtf8(const std::string& byte) { return Righe(byte, "", 1 << 20); }

TEST(Conversione, Utf16WithItsByteOrderMarkReadsAsTheSameTextInUtf8) {
  const std::vector<std::string> attese = RigheUtf8(kNomiUtf8);
  // The expected lines come from the reader itself, so their count is checked first: two empty
  // results would otherwise compare equal.
  ASSERT_EQ(attese.size(), 5u);
  // Reads of one byte cut every UTF-16 unit in two; reads of three cut every other one, and the
  // emoji's surrogate pair as well.
  for (const bool little : {true, false})
    for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(little) + " " + std::to_string(per_lettura));
      EXPECT_EQ(Righe(Utf16(kNomi, little), "", per_lettura), attese);
    }
  // And the records too, by both readers.
  for (const bool piana : {false, true}) {
    FileDati.Apri(SorgenteDati(std::make_unique<SorgenteProva>(Utf16(kNomi, true)), ""));
    const std::vector<TipoPersona> persone = RecordDelMese(2, piana);
    // Every date in kNomi falls in February, so asking for month 2 must give all five people.
    ASSERT_EQ(persone.size(), 5u);
    EXPECT_EQ(persone[1].Nome, std::string_view("Αλέξης"));
    EXPECT_EQ(persone[4].Nome, std::string_view("😀Emo"));
    EXPECT_EQ(persone[4].DataNas.Anno, 2001);
  }
}

TEST(Conversione, WhatUtf16CannotSayBecomesOneQuestionMark) {
  struct Caso {
    const char* nome;
    std::string byte;  // after the byte order mark, little endian
    std::vector<std::string> righe;
  };
  // The "s" suffix keeps the zero bytes, at which a plain C string would end. "\xDC" "e" is
  // written in two pieces because a hex escape would otherwise take the e as another digit.
  const Caso casi[] = {
      {"a lone high surrogate", "N\0e\0\x00\xD8.\0"s, {"Ne?."}},
      {"a lone low surrogate", "N\0\x00\xDC" "e\0"s, {"N?e"}},
      {"a high surrogate at the end", "N\0e\0\x3D\xD8"s, {"Ne?"}},
      {"an odd last byte", "N\0e\0X"s, {"Ne?"}},
      {"an odd last byte after a line end", "N\0\r\0\n\0X"s, {"N", "?"}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{1} << 20})
      EXPECT_EQ(Righe("\xFF\xFE" + caso.byte, "", per_lettura), caso.righe);
  }
}

TEST(Conversione, WithoutAByteOrderMarkTheBytesPassAsTheyAre) {
  struct Caso {
    std::string byte;
    std::vector<std::string> righe;
  };
  // Only FF FE or FE FF as the very first two bytes is a UTF-16 mark: one half alone, the halves
  // apart, FE twice, or the pair after an A is plain text.
  const Caso casi[] = {
      {"", {}},
      {"\xFF", {Cp("\xFF")}},
      {"\xFF\r\n\xFE", {Cp("\xFF"), Cp("\xFE")}},
      {"\xFE\xFE" "A", {Cp("\xFE\xFE") + "A"}},
      {"\xEF\xBB\xBFTebro.", {"Tebro."}},
      {"A\xFF\xFE", {"A" + Cp("\xFF\xFE")}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(::testing::PrintToString(caso.byte));
    // Read a byte at a time, the first byte arrives without its neighbour, so a lone FF must be
    // held until the next read and still be handed on when the file ends there.
    for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{1} << 20})
      EXPECT_EQ(Righe(caso.byte, "", per_lettura), caso.righe);
  }
}

TEST(Conversione, ANamedCharacterSetIsConvertedAndItsInvalidBytesAreQuestionMarks) {
  struct Caso {
    const char* codifica;
    std::string byte;
    std::vector<std::string> righe;
  };
  const Caso casi[] = {
      {"CP1252", "J\xFCrgen. Gr\xF6\xDFmann.\r\n\x80 \x9C\r\n", {"Jürgen. Größmann.", "€ œ"}},
      {"ISO-8859-2", "\xA3ukasz. \xAF\xF3\xB3\xE6.\r\n", {"Łukasz. Żółć."}},
      {"CP850", "J\x81rgen. \xA5\r\n", {"Jürgen. Ñ"}},
      // 0x81 has no character in Windows-1252.
      {"CP1252", "A\x81" "B\r\n\x81\r\n", {"A?B", "?"}},
      {"UTF-16LE", "N\0\x00\xD8" "e\0"s, {"N?e"}},
      // A UTF-8 byte order mark of a file the user calls UTF-8 is skipped as always.
      {"UTF-8", "\xEF\xBB\xBFGi\xC3\xB2\xFF.\r\n", {"Giò?."}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.codifica);
    for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20})
      EXPECT_EQ(Righe(caso.byte, caso.codifica, per_lettura), caso.righe);
  }
}

TEST(Conversione, AConvertedFileLongerThanItsBuffersReadsWholeAndRewinds) {
  // Lines across every buffer boundary, and a lone surrogate far in.
  std::u16string testo;
  // A line takes 16 to 28 bytes in UTF-16, about 440,000 in all, against a 64 KiB read buffer; the
  // changing number of x keeps line ends from falling at regular offsets.
  for (int i = 0; i < 20000; ++i) testo += u"Αλέξης" + std::u16string(static_cast<std::size_t>(i % 7), u'x') + u"\r\n";
  testo += u"Z";
  testo += char16_t{0xD800};
  std::vector<std::uint64_t> sostituite;
  AvvisoSostituzione = [&](std::uint64_t riga) { sostituite.push_back(riga); };
  // An odd read size makes cuts fall inside a two-byte unit.
  FileDati.Apri(SorgenteDati(std::make_unique<SorgenteProva>(Utf16(testo, false), 4097), ""));
  for (int volta = 0; volta < 2; ++volta) {
    SCOPED_TRACE(volta);
    const std::vector<std::string> righe = RigheDelFile(FileDati, true);
    ASSERT_EQ(righe.size(), 20001u);
    for (std::size_t i = 0; i < 20000; ++i) ASSERT_EQ(righe[i], "Αλέξης" + std::string(i % 7, 'x')) << i;
    EXPECT_EQ(righe.back(), "Z?");
    FileDati.Riapri();
    ASSERT_EQ(FileDati.Stato(), 0);
  }
  // The callback refers to the local `sostituite`, so it must not outlive this test.
  AvvisoSostituzione = nullptr;
  EXPECT_EQ(sostituite, (std::vector<std::uint64_t>{20001, 20001}));
}

// Each "?" put in is named by its line, the lines ended as the file's
// reader ends them: a CR, a CR LF, an LF, each alone; a Ctrl-Z ends none.
// Read a byte, two bytes and all at once: a CR LF split by a read is one end.
TEST(Conversione, EveryQuestionMarkIsNamedByTheLineOfTheFilesReader) {
  const std::string byte = "\x81\r\x81\r\n\x81\n\x81\n\n\x81\r\r\x81\n\r\x81\x1A\x81\r\n\r\n\x81";
  const std::vector<std::uint64_t> attese{1, 2, 3, 4, 6, 8, 10, 10, 12};
  for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
    SCOPED_TRACE(per_lettura);
    std::vector<std::uint64_t> sostituite;
    AvvisoSostituzione = [&](std::uint64_t riga) { sostituite.push_back(riga); };
    const auto sorgente = SorgenteDati(std::make_unique<SorgenteProva>(byte, per_lettura), "CP1252");
    char buffer[64];
    while (sorgente->Leggi(buffer, sizeof buffer) > 0) {
    }
    AvvisoSostituzione = nullptr;
    EXPECT_EQ(sostituite, attese);
  }
}

// Fails one read, the first from `offset` on; the reads after it go on.
class SorgenteCheFallisceUnaVolta : public SorgenteProva {
 public:
  SorgenteCheFallisceUnaVolta(std::string byte, std::size_t offset, std::size_t per_lettura)
      : SorgenteProva(std::move(byte), per_lettura), offset_(offset) {}
  // Fails before taking anything from the base class, so no bytes are lost and a later read would
  // go on normally. A failure is a negative errno, as SorgenteFile returns it.
  long Leggi(char* dove, std::size_t n) override {
    if (!fallita_ && letti_ >= offset_) {
      fallita_ = true;
      return -EIO;
    }
    const long k = SorgenteProva::Leggi(dove, n);
    if (k > 0) letti_ += static_cast<std::size_t>(k);
    return k;
  }

 private:
  std::size_t offset_, letti_ = 0;
  bool fallita_ = false;
};

TEST(Conversione, AReadFailureUnderTheConversionIsTheFilesStatus) {
  const std::string file = Utf16(u"Tebro.\r\nAnna.\r\n", true);
  // The source that recovers shows that an error must still reach the file's status when the next
  // read would succeed.
  for (const bool una_volta : {false, true}) {
    SCOPED_TRACE(una_volta);
    if (una_volta) FileDati.Apri(SorgenteDati(std::make_unique<SorgenteCheFallisceUnaVolta>(file, 10, 3), ""));
    else FileDati.Apri(SorgenteDati(SorgenteCheFallisce(file, 10, EIO), ""));
    // Offset 10 lies within the first line (the mark and four letters), so text converted before
    // the failure must still come out first.
    EXPECT_FALSE(FileDati.Fine());
    RigaLetta riga;
    int stato = 0;
    while (stato == 0 && !FileDati.Fine()) {
      LeggiRiga(FileDati, riga);
      stato = FileDati.Stato();
    }
    // Fine() also returns true when its own read fails, which ends the loop with `stato` still 0;
    // the error is then waiting in the file. Stato() clears what it returns, hence the local copy.
    if (stato == 0) stato = FileDati.Stato();
    EXPECT_EQ(stato, EIO);
  }
}

TEST(Conversione, OnlyNamesIconvKnowsAreCharacterSets) {
  for (const char* nome : {"CP1252", "ISO-8859-1", "ISO-8859-2", "CP850", "UTF-16"}) EXPECT_TRUE(CodificaNota(nome)) << nome;
  for (const char* nome : {"", "NESSUNA", "CP99999"}) EXPECT_FALSE(CodificaNota(nome)) << nome;
}

}  // namespace
