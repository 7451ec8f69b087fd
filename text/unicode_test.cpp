#include "text/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using unicode::Classe;

TEST(Unicode, EveryCodePage437GlyphIsOneColumnShownAsItIs) {
  // So every screen of code page 437 codes keeps its columns.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(unicode::ClasseDi(cp437::kGlifi[static_cast<std::size_t>(code)]), Classe::kStretto) << code;
}

// The characters NFC may change or join, as the build's tables hold them,
// must be those that the decomposition of every character gives.
TEST(Unicode, CharactersNfcMayChangeAreThoseEveryDecompositionGives) {
  std::vector<bool> attesi(0x30000);
  for (char32_t c = 0; c < attesi.size(); ++c) {
    const auto punto = static_cast<utf8proc_int32_t>(c);
    if (utf8proc_get_property(punto)->combining_class != 0) attesi[c] = true;
    utf8proc_int32_t parti[8];
    int classe = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(punto, parti, 8, UTF8PROC_DECOMPOSE, &classe);
    if (n < 1 || (n == 1 && parti[0] == punto)) continue;
    for (utf8proc_ssize_t k = 1; k < n && k < 8; ++k)
      if (static_cast<std::size_t>(parti[k]) < attesi.size()) attesi[static_cast<std::size_t>(parti[k])] = true;
    std::string utf8;
    unicode::AccodaUtf8(c, utf8);
    char normale[16];
    if (std::string_view(normale, unicode::Nfc(utf8, normale, sizeof normale)) != utf8) attesi[c] = true;
  }
  std::size_t quanti = 0;
  for (char32_t c = 0x300; c < attesi.size(); ++c) {
    ASSERT_EQ(unicode::Mutevole(c), attesi[c]) << std::hex << static_cast<unsigned>(c);
    quanti += attesi[c];
  }
  // Marks, singletons, the second parts of decompositions: thousands.
  EXPECT_GT(quanti, 1000u);
}

// The columns of a name's two-byte characters by their bytes are those by
// the character, for every two-byte character; and every pair of bytes that
// begins no two-byte character has none, whatever the bits the look-up
// drops from the second byte.
TEST(Unicode, TwoByteColumnsByTheBytesAreThoseOfTheCharacter) {
  for (unsigned primo = 0; primo < 256; ++primo) {
    for (unsigned secondo = 0; secondo < 256; ++secondo) {
      const auto due = static_cast<std::uint16_t>(primo | secondo << 8);
      const char byte[] = {static_cast<char>(primo), static_cast<char>(secondo)};
      const LetturaUtf8 letta = LeggiUtf8(std::string_view(byte, 2));
      if (LunghezzaUtf8(static_cast<unsigned char>(primo)) != 2) {
        ASSERT_EQ(unicode::ColonneStabiliDueByte(due), 0) << primo << ' ' << secondo;
      } else if (letta.valida) {
        ASSERT_EQ(unicode::ColonneStabiliDueByte(due), unicode::ColonneStabili(letta.c)) << std::hex << static_cast<unsigned>(letta.c);
      }
    }
  }
  EXPECT_EQ(unicode::ColonneStabili(U'è'), 1);
  EXPECT_EQ(unicode::ColonneStabili(U'中'), 2);
  EXPECT_EQ(unicode::ColonneStabili(U'\u0301'), 0);  // a mark
  EXPECT_EQ(unicode::ColonneStabili(U'\u212B'), 0);  // the angstrom sign, which NFC changes
  EXPECT_EQ(unicode::ColonneStabili(U'a'), 0);
  EXPECT_EQ(unicode::ColonneStabili(U'😀'), 0);      // four bytes
}

TEST(Unicode, WhatEachKindOfCharacterIsToTheScreen) {
  struct Caso {
    char32_t c;
    Classe classe;
  };
  const Caso casi[] = {
      {U'Ł', Classe::kStretto},      {U'ș', Classe::kStretto},      {U'Ω', Classe::kStretto},
      {U'Д', Classe::kStretto},      {U'─', Classe::kStretto},      {U'中', Classe::kLargo},
      {U'Ｆ', Classe::kLargo},       {U'\u3000', Classe::kLargo},   {U'😀', Classe::kLargo},
      {U'\u0301', Classe::kSegno},   {U'\u20DD', Classe::kSegno},   {U'\u200D', Classe::kSegno},
      {U'\u200C', Classe::kSegno},   {U'\u0085', Classe::kIllegibile}, {U'\u009F', Classe::kIllegibile},
      {U'\u0080', Classe::kIllegibile}, {U'\u061C', Classe::kIllegibile}, {U'\u200E', Classe::kIllegibile},
      {U'\u200F', Classe::kIllegibile}, {U'\u202A', Classe::kIllegibile}, {U'\u202E', Classe::kIllegibile},
      {U'\u2066', Classe::kIllegibile}, {U'\u2069', Classe::kIllegibile}, {U'\uFEFF', Classe::kIllegibile},
      {U'\u200B', Classe::kIllegibile}, {U'\u0378', Classe::kIllegibile}, {U'\u1160', Classe::kIllegibile},
      {U'\u0903', Classe::kIllegibile}, {U'\x1B', Classe::kIllegibile},   {U'\x7F', Classe::kIllegibile},
      // Flags are drawn as one glyph, two letters or two glyphs, terminal by terminal.
      {U'\U0001F1E6', Classe::kIllegibile}, {U'\U0001F1EE', Classe::kIllegibile}, {U'\U0001F1FF', Classe::kIllegibile},
      // Skin tones, presentation selectors and the keycap mark are never sent.
      {U'\U0001F3FB', Classe::kOmesso}, {U'\U0001F3FD', Classe::kOmesso}, {U'\U0001F3FF', Classe::kOmesso},
      {U'\uFE0E', Classe::kOmesso},     {U'\uFE0F', Classe::kOmesso},     {U'\u20E3', Classe::kOmesso},
      // Their neighbours are not.
      {U'\U0001F3FA', Classe::kLargo},   {U'\U0001F400', Classe::kLargo},  {U'\uFE0D', Classe::kSegno},
      {U'\u20E2', Classe::kSegno},
  };
  for (const Caso& caso : casi)
    EXPECT_EQ(unicode::ClasseDi(caso.c), caso.classe) << "U+" << std::hex << static_cast<unsigned>(caso.c);
}

TEST(Unicode, PictographsAreThoseAJoinerMayJoin) {
  for (const char32_t c : {U'😀', U'👨', U'💻', U'❤', U'©', U'‼', U'☺'})
    EXPECT_TRUE(unicode::Pittografico(c)) << std::hex << static_cast<unsigned>(c);
  for (const char32_t c : {U'a', U'1', U'#', U'中', U'\U0001F1EE', U'\U0001F3FD', U'\u200D', U'\uFE0F', U'\U0010FFFF'})
    EXPECT_FALSE(unicode::Pittografico(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Unicode, ATextsBytesReadAsUtf8WhereValidAndAsCodePage437Elsewhere) {
  struct Caso {
    std::string byte;
    std::u32string caratteri;
  };
  const Caso casi[] = {
      {"Łukasz", U"Łukasz"},
      {"\x85\x8A", U"àè"},                       // code page 437 letters
      {"\xC3\xA9\xE9", U"éΘ"},                    // a valid pair, then a lone byte
      {"\xC0\x80\xED\xA0\x80", U"└ÇφáÇ"},         // an overlong form and a surrogate are no UTF-8
      {"\xE4\xB8", U"Σ╕"},                        // a sequence cut short
      {"\x01\x1A\x7F", U"\x01\x1A\x7F"},           // control codes stay codes (the screen shows glyphs)
  };
  for (const Caso& caso : casi) {
    std::u32string letti;
    const auto* p = reinterpret_cast<const unsigned char*>(caso.byte.data());
    for (std::size_t i = 0; i < caso.byte.size();) {
      std::size_t k = 0;
      letti += unicode::LeggiCarattere(p + i, caso.byte.size() - i, k);
      i += k;
    }
    EXPECT_EQ(letti, caso.caratteri) << caso.byte;
  }
}

TEST(Unicode, ColumnsOfATextCountAWideCharacterTwiceAndAMarkNever) {
  EXPECT_EQ(unicode::Colonne("abc"), 3);
  EXPECT_EQ(unicode::Colonne("e\u0301"), 1);
  EXPECT_EQ(unicode::Colonne("中文"), 4);
  EXPECT_EQ(unicode::Colonne("\u202E"), 1);  // shown as "?"
  EXPECT_EQ(unicode::Colonne("\u0301"), 1);
  EXPECT_EQ(unicode::Colonne(""), 0);
  EXPECT_EQ(unicode::Colonne("👨\u200D👩\u200D👧"), 6);  // each emoji in its own two cells
  EXPECT_EQ(unicode::Colonne("👍🏽❤\uFE0F1\uFE0F\u20E3"), 4);
  EXPECT_EQ(unicode::Colonne("🇮🇹"), 2);               // "??"
  EXPECT_EQ(unicode::Colonne("\uFE0F\u200D"), 1);      // a joiner with no cell before it is "?"
}

// A name's columns are counted a character at a time (ColonneDi, as the
// 40-column cut does), the cells are made with what follows in view: both
// must come to the same columns, joiners between pictographs and characters
// left out included.
TEST(Unicode, ColumnsCountedACharacterAtATimeAreThoseOfTheCells) {
  static const char* const kPezzi[] = {"a", "1", "\u0301", "\u200D", "\u200C", "\uFE0F", "\uFE0E", "\u20E3",
                                       "\U0001F3FD", "\U0001F1EE", "👨", "❤", "中", "\u202E", "\x01", "\xE9"};
  std::uint32_t seme = 7;
  for (int prova = 0; prova < 20000; ++prova) {
    std::string testo;
    seme = seme * 1103515245u + 12345u;
    for (std::uint32_t i = (seme >> 16) % 8; i > 0; --i) {
      seme = seme * 1103515245u + 12345u;
      testo += kPezzi[(seme >> 16) % std::size(kPezzi)];
    }
    int colonne = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(testo.data());
    for (std::size_t i = 0, k = 0; i < testo.size(); i += k)
      colonne += unicode::ColonneDi(unicode::LeggiCarattere(p + i, testo.size() - i, k), colonne == 0);
    ASSERT_EQ(unicode::Colonne(testo), colonne) << testo;
  }
}

}  // namespace
