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
  for (char32_t c = 0x100; c < 0x900; ++c) Cp437Di(c);
  EXPECT_EQ(Decodifica(U'Ł'), "L");
  EXPECT_EQ(Decodifica(U'€'), "EUR");
}

struct CasoSequenza {
  std::string byte;
  int lunghezza;
  char32_t carattere;
};

TEST(SequenzaUtf8, ValidOnlyInShortestFormWithoutSurrogatesUpToU10FFFF) {
  const CasoSequenza casi[] = {
      {"\xC3\xA8", 2, U'è'},           {"\xC2\x80", 2, 0x80},          {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},      {"\xED\x9F\xBF", 3, 0xD7FF},    {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBF", 3, 0xFFFF},     {"\xF0\x90\x80\x80", 4, 0x10000}, {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"A", 0, 0},                     {"\x80\x80", 0, 0},             {"\xC0\x80", 0, 0},
      {"\xC1\xBF", 0, 0},              {"\xE0\x9F\xBF", 0, 0},         {"\xED\xA0\x80", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},      {"\xF4\x90\x80\x80", 0, 0},     {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},                  {"\xC3", 0, 0},                 {"\xE2\x82", 0, 0},
      {"\xC3\x41", 0, 0},              {"\xE2\x82\x0D", 0, 0},         {"\xF0\x9F\x98", 0, 0},
  };
  for (const auto& caso : casi) {
    char32_t c = 0;
    const int n = SequenzaUtf8(reinterpret_cast<const unsigned char*>(caso.byte.data()), caso.byte.size(), c);
    EXPECT_EQ(n, caso.lunghezza) << testing::PrintToString(caso.byte);
    if (n > 0) {
      EXPECT_EQ(c, caso.carattere) << testing::PrintToString(caso.byte);
    }
  }
}

TEST(AggiungiDecodificato, CountsCharactersAfterDecodingAndKeepsInvalidBytes) {
  std::string lungo;
  for (int i = 0; i < 45; ++i) lungo += "\xC3\xA8";
  TipoFrase nome;
  AggiungiDecodificato(nome, lungo);
  EXPECT_EQ(nome, std::string(40, '\x8A'));

  TipoFrase citta;
  AggiungiDecodificato(citta, "citt\xC3\xA0.fst \xFF\xC3 \xE2\x82\xAC");
  EXPECT_EQ(citta, "citt\x85.fst \xFF\xC3 EUR");
}

}  // namespace
