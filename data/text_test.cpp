#include "data/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

// A text is its bytes and a length, nothing else: copying one copies them,
// and it never owns memory elsewhere.
static_assert(std::is_trivially_copyable_v<TipoFrase> && std::is_trivially_copyable_v<TipoRiga>);
static_assert(sizeof(TipoRiga) == 256);
static_assert(TipoFrase(std::string_view("Tebro")).size() == 5);

TEST(Testo, KeepsTheBeginningOfWhatDoesNotFit) {
  const std::string lungo = std::string(39, 'a') + "XYZ";
  const TipoFrase frase(lungo);
  EXPECT_EQ(frase.view(), std::string(39, 'a') + "X");

  TipoFrase aggiunta("Tebro");
  aggiunta += std::string(40, '.');
  aggiunta += 'Z';
  EXPECT_EQ(aggiunta.view(), "Tebro" + std::string(35, '.'));

  const TipoRiga riga(std::string(254, 'r') + "STOP");
  EXPECT_EQ(riga.size(), 255u);
  EXPECT_EQ(riga[254], 'S');

  // A line text handed to a field keeps the field's 40.
  const TipoFrase da_riga(riga);
  EXPECT_EQ(da_riga.view(), std::string(40, 'r'));
}

std::string Ripeti(std::string_view s, int volte) {
  std::string r;
  for (int i = 0; i < volte; ++i) r += s;
  return r;
}

// A name keeps its first 40 columns: a letter with its accents is one, a
// wide character two; what does not fit whole is dropped whole, and the
// 255 bytes a name holds never end inside a character.
TEST(Testo, ANameKeepsItsFirstFortyColumns) {
  struct Caso {
    std::string testo, tenuto;
  };
  const Caso casi[] = {
      {Ripeti("è", 45), Ripeti("è", 40)},
      {Ripeti("中", 21), Ripeti("中", 20)},
      {Ripeti("a", 39) + "中", Ripeti("a", 39)},  // half a wide character does not fit
      {Ripeti("a", 39) + "e\u0301\u0327x", Ripeti("a", 39) + "e\u0301\u0327"},
      {"e" + Ripeti("\u0301", 200), "e" + Ripeti("\u0301", 127)},  // 255 bytes
      {"\u0301abc", "\u0301abc"},
  };
  for (const Caso& caso : casi) EXPECT_EQ(TipoFrase(caso.testo).view(), caso.tenuto) << caso.testo;
  TipoFrase aggiunta(Ripeti("a", 38));
  aggiunta += "中";
  aggiunta += "b";
  EXPECT_EQ(aggiunta.view(), Ripeti("a", 38) + "中");
}

// What reads as what, as a name is stored: valid UTF-8 as it is, every
// other byte the UTF-8 of its code-page-437 character, accents stored
// apart joined to their letters.
TEST(AssegnaLetto, StoresUtf8InNfcItsFirstFortyColumns) {
  struct Caso {
    std::string byte, frase;
  };
  const Caso casi[] = {
      {"Tebro", "Tebro"},
      {"Andr\x82 \x80\xA4", "André Çñ"},
      {"\xC5\x81ukasz \xC8\x98tefan \xD0\x94 \xCE\xA9", "Łukasz Ștefan Д Ω"},
      {"Jose\xCC\x81 A\xCC\x8A", "José Å"},
      {"\xCD\xBE", ";"},  // the Greek question mark is a semicolon in NFC
      {"\x01\t", "\x01\t"},  // control codes stay codes; the screen shows glyphs
      {Ripeti("\xC3\xA8", 45), Ripeti("è", 40)},
      {Ripeti("e\xCC\x81", 45), Ripeti("é", 40)},
      {Ripeti("\xE4\xB8\xAD", 25), Ripeti("中", 20)},
      {Ripeti("\x85", 45), Ripeti("à", 40)},
      {"\xE2\x80\xAEx", "\u202Ex"},  // kept as written; shown as "?"
      // What the screen leaves out takes no column: 20 thumbs of two
      // columns with their skin tones, 40 hearts of one column.
      {Ripeti("👍🏽", 25), Ripeti("👍🏽", 20)},
      {Ripeti("❤\uFE0F", 45), Ripeti("❤\uFE0F", 40)},
  };
  for (const Caso& caso : casi) {
    TipoFrase frase("vecchio");
    AssegnaLetto(frase, caso.byte);
    EXPECT_EQ(frase.view(), caso.frase) << caso.byte;
  }
}

// A name of valid UTF-8 is its NFC form as far as its first 40 columns,
// however its characters mix: the names kept as they are read, without
// normalising, give the same texts. Random names of letters from many
// scripts, marks, wide characters and characters NFC changes.
TEST(AssegnaLetto, AValidUtf8NameIsItsNfcFormCutAtFortyColumns) {
  // Characters kept as they are read, then those that are not.
  static const char* const kPezzi[] = {
      "a", " ", "\xC2\x85", "\xC3\xA8", "\xCE\xB1", "\xCF\x89", "\xD0\x94", "\xD7\x90", "\xD9\x85", "\xE4\xB8\xAD",
      "\xE3\x81\x82", "\xEA\xB0\x80", "\xE1\x84\x80", "\xE2\x80\x8F", "\xE2\x98\xBA", "\xEF\xBC\xA1",
      "\xD9\x8E", "\xCC\x81", "\xCC\xA7", "\xEF\xA4\x80", "\xE1\x85\xA1", "\xE2\x84\xAB", "\xE2\x80\x8D",
      "\xF0\x9F\x98\x80"};
  constexpr std::uint32_t kStabili = 16;
  std::uint32_t seme = 12345;
  const auto tra = [&](std::uint32_t n) {
    seme = seme * 1103515245u + 12345u;
    return (seme >> 16) % n;
  };
  // Names of ASCII (mostly) and letters of two bytes only, or of three
  // bytes only, of 30 to 44 characters, many of them within 64 bytes: the
  // 40th column falls on either kind.
  static const char* const kDueByte[] = {"a", "b", "c", "d", "e", "f", "\xC3\xA8", "\xCE\xB1", "\xD0\x94", "\xD7\x90", "\xC2\x85"};
  static const char* const kTreByte[] = {"a", "b", "c", "d", "e", "f", "g", "h", "\xE4\xB8\xAD", "\xE3\x81\x82", "\xE2\x98\xBA", "\xEF\xBC\xA1"};
  for (int prova = 0; prova < 30000; ++prova) {
    std::string nome;
    const std::uint32_t tipo = tra(3);
    if (tipo == 0) {
      for (std::uint32_t i = tra(50); i > 0; --i)
        nome += kPezzi[tra(30) == 0 ? tra(std::size(kPezzi)) : tra(kStabili)];
    } else {
      for (std::uint32_t i = 30 + tra(15); i > 0; --i)
        nome += tipo == 1 ? kDueByte[tra(std::size(kDueByte))] : kTreByte[tra(std::size(kTreByte))];
    }
    char normale[4 * 255 + 4];
    const TipoFrase attesa(std::string_view(normale, unicode::Nfc(nome, normale, sizeof normale)));
    TipoFrase frase;
    AssegnaLetto(frase, nome);
    ASSERT_EQ(frase.view(), attesa.view()) << nome;
  }
}

// The characters the screen leaves out, and a joiner, are three bytes each:
// a name that holds one is never kept as written by the look at its bytes
// alone, so that its columns are counted as the screen takes them.
TEST(TenutoComeScritto, NoNameWithACharacterTheScreenLeavesOutOrJoins) {
  for (const char* nome : {"❤\uFE0F", "✌\uFE0E", "1\u20E3", "a\u200Db", "中\u200C文", "Famiglia ❤\uFE0F"}) {
    std::size_t taglio = 0;
    EXPECT_FALSE(TenutoComeScritto(nome, taglio)) << nome;
  }
  for (const char* nome : {"❤", "Łukasz 中", "☺♪"}) {
    std::size_t taglio = 0;
    EXPECT_TRUE(TenutoComeScritto(nome, taglio)) << nome;
  }
}

TEST(Testo, NumbersArePaddedToTheirWidthAndNeverCut) {
  EXPECT_EQ(NumeroInTesto(0), "0");
  EXPECT_EQ(NumeroInTesto(-2147483648LL), "-2147483648");
  EXPECT_EQ(NumeroInTesto(42, 5), "   42");
  EXPECT_EQ(NumeroInTesto(123456, 3), "123456");
}

}  // namespace
