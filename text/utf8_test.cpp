#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CasoSequenza {
  std::string byte;
  std::size_t lunghezza;  // of a valid sequence; else the bytes right before the wrong one or the end
  bool valida, troncata;
  char32_t carattere;
};
void PrintTo(const CasoSequenza& c, std::ostream* os) { *os << testing::PrintToString(c.byte); }

TEST(LeggiUtf8, ValidOnlyInShortestFormWithoutSurrogatesUpToU10FFFF) {
  const CasoSequenza casi[] = {
      {"\xC3\xA8", 2, true, false, U'è'},
      {"\xC2\x80", 2, true, false, 0x80},
      {"\xDF\xBF", 2, true, false, 0x7FF},
      {"\xE0\xA0\x80", 3, true, false, 0x800},
      {"\xED\x9F\xBF", 3, true, false, 0xD7FF},
      {"\xEE\x80\x80", 3, true, false, 0xE000},
      {"\xEF\xBF\xBF", 3, true, false, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, true, false, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, true, false, 0x10FFFF},
      {"\xC3\xA8" "A", 2, true, false, U'è'},  // what follows is not looked at
      // No lead byte: ASCII, a continuation byte, C0 and C1 (overlong
      // only), F5 and above.
      {"A", 0, false, false, 0},
      {"\x80\x80", 0, false, false, 0},
      {"\xC0\x80", 0, false, false, 0},
      {"\xC1\xBF", 0, false, false, 0},
      {"\xF5\x80\x80\x80", 0, false, false, 0},
      {"\xFF", 0, false, false, 0},
      // A wrong second byte: overlong, a surrogate, beyond U+10FFFF.
      {"\xE0\x9F\xBF", 1, false, false, 0},
      {"\xED\xA0\x80", 1, false, false, 0},
      {"\xF0\x8F\xBF\xBF", 1, false, false, 0},
      {"\xF4\x90\x80\x80", 1, false, false, 0},
      {"\xC3\x41", 1, false, false, 0},
      {"\xE2\x82\x0D", 2, false, false, 0},
      {"\xF0\x9F\x98\xC3", 3, false, false, 0},
      // Cut short by the end of the text.
      {"\xC3", 1, false, true, 0},
      {"\xE2\x82", 2, false, true, 0},
      {"\xF0\x9F\x98", 3, false, true, 0},
  };
  for (const auto& caso : casi) {
    const LetturaUtf8 letta = LeggiUtf8(caso.byte);
    EXPECT_EQ(letta.byte, caso.lunghezza) << testing::PrintToString(caso);
    EXPECT_EQ(letta.valida, caso.valida) << testing::PrintToString(caso);
    EXPECT_EQ(letta.troncata, caso.troncata) << testing::PrintToString(caso);
    if (caso.valida) {
      EXPECT_EQ(static_cast<std::uint32_t>(letta.c), static_cast<std::uint32_t>(caso.carattere)) << testing::PrintToString(caso);
    }
  }
}

// Every character is written in its shortest form, which reads back as it.
TEST(CodificaUtf8, EveryCharacterReadsBackAsItself) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const ByteUtf8 u = CodificaUtf8(c);
    const std::size_t atteso = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    ASSERT_EQ(u.n, atteso) << std::hex << static_cast<std::uint32_t>(c);
    if (c < 0x80) {
      ASSERT_EQ(u.byte[0], static_cast<char>(c));
      continue;
    }
    const LetturaUtf8 letta = LeggiUtf8(u.view());
    ASSERT_TRUE(letta.valida) << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_EQ(letta.byte, atteso) << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_EQ(static_cast<std::uint32_t>(letta.c), static_cast<std::uint32_t>(c));
    ASSERT_EQ(LunghezzaUtf8(static_cast<unsigned char>(u.byte[0])), atteso) << std::hex << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
