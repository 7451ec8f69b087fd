#include "data/text.h"

#include <gtest/gtest.h>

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

TEST(Testo, NumbersArePaddedToTheirWidthAndNeverCut) {
  EXPECT_EQ(NumeroInTesto(0), "0");
  EXPECT_EQ(NumeroInTesto(-2147483648LL), "-2147483648");
  EXPECT_EQ(NumeroInTesto(42, 5), "   42");
  EXPECT_EQ(NumeroInTesto(123456, 3), "123456");
}

}  // namespace
