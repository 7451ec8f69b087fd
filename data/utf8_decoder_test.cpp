/*
 * Checks the reading of Unicode as code page 437, first single characters through Cp437Di, then
 * whole strings through AggiungiDecodificato, which calls it for each valid non-ASCII sequence.
 */
#include "data/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace {

std::string Decodifica(char32_t c) { return std::string(Cp437Di(c).view()); }

TEST(Cp437Di, EveryUpperCodeOfCodePage437ReadsAsItself) {
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(Decodifica(cp437::kGlifi[static_cast<std::size_t>(code)]), std::string(1, static_cast<char>(code)))
        << code;
}

TEST(Cp437Di, OtherCharactersAsTheCLibraryTransliteratesThem) {
  EXPECT_EQ(Decodifica(U'Ł'), "L");
  EXPECT_EQ(Decodifica(U'š'), "s");
  EXPECT_EQ(Decodifica(U'ț'), "t");
  EXPECT_EQ(Decodifica(U'ő'), "o");
  EXPECT_EQ(Decodifica(U'€'), "EUR");
  EXPECT_EQ(Decodifica(U'œ'), "oe");
  EXPECT_EQ(Decodifica(U'中'), "?");
  EXPECT_EQ(Decodifica(U'\U0001F600'), "?");
  // Glyphs of control codes are not those codes: ○ is the tab's, ♪ the CR's.
  EXPECT_NE(Decodifica(U'○'), "\t");
  EXPECT_NE(Decodifica(U'♪'), "\r");
  EXPECT_NE(Decodifica(U'◙'), "\n");
}

TEST(Cp437Di, AnswersStayTheSameAfterManyOtherCharacters) {
  EXPECT_EQ(Decodifica(U'Ł'), "L");
  // Answers are remembered in 256 slots chosen by (c ^ (c >> 8)) % 256: U+0141 (Ł) and U+0242 both
  // fall on slot 64, so this loop evicts Ł and the next lookup converts it afresh.
  for (char32_t c = 0x100; c < 0x900; ++c) Cp437Di(c);
  EXPECT_EQ(Decodifica(U'Ł'), "L");
  EXPECT_EQ(Decodifica(U'€'), "EUR");
}

TEST(AggiungiDecodificato, CountsCharactersAfterDecodingAndKeepsInvalidBytes) {
  std::string lungo;
  for (int i = 0; i < 45; ++i) lungo += "\xC3\xA8";
  TipoFrase nome;
  AggiungiDecodificato(nome, lungo);
  EXPECT_EQ(nome, std::string(40, '\x8A'));

  TipoFrase citta;
  // FF begins no sequence and C3 is followed by a space, so each stays one byte.
  AggiungiDecodificato(citta, "citt\xC3\xA0.fst \xFF\xC3 \xE2\x82\xAC");
  EXPECT_EQ(citta, "citt\x85.fst \xFF\xC3 EUR");
}

}  // namespace
