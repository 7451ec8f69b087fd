/*
 * Runs a table of texts through ConvertiIntero, one test per row, and compares both the success
 * flag and the number with the row's expected values.
 */
#include "data/integer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Caso {
  std::string testo;
  bool riuscita;
  std::int32_t valore;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; the quotes keep
// leading and trailing blanks visible.
void PrintTo(const Caso& c, std::ostream* os) { *os << '"' << c.testo << '"'; }

class ConversioneInIntero : public ::testing::TestWithParam<Caso> {};

TEST_P(ConversioneInIntero, ADecimalOrDollarHexTextIsItsNumberAnythingElseFailsWithZero) {
  const Caso& caso = GetParam();
  const Conversione c = ConvertiIntero(caso.testo);
  EXPECT_EQ(c.riuscita, caso.riuscita) << '"' << caso.testo << '"';
  // Checked for failing rows too: "1972x" must give 0, not the 1972 accumulated before the bad
  // character.
  EXPECT_EQ(c.valore, caso.valore) << '"' << caso.testo << '"';
}

// The limits come in pairs: "$FFFFFFFF" sets all 32 bits and reads as -1, while "$100000000" is
// one past them and fails. The minimum is spelled -2147483647 - 1 because 2147483648 does not fit
// a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Casi, ConversioneInIntero,
    ::testing::Values(
        Caso{"4", true, 4}, Caso{"04", true, 4}, Caso{"  12", true, 12}, Caso{"+7", true, 7},
        Caso{"-1", true, -1}, Caso{"  -0", true, 0}, Caso{"000000000000000001972", true, 1972},
        Caso{"$C", true, 12}, Caso{"$c", true, 12}, Caso{"-$10", true, -16}, Caso{" +$aBcD", true, 0xABCD},
        Caso{"$7FFFFFFF", true, 2147483647}, Caso{"$FFFFFFFF", true, -1},
        Caso{"$80000000", true, -2147483647 - 1}, Caso{"$0000000001", true, 1},
        Caso{"2147483647", true, 2147483647}, Caso{"-2147483648", true, -2147483647 - 1},
        // Failures yield 0.
        Caso{"", false, 0}, Caso{"   ", false, 0}, Caso{"+", false, 0}, Caso{"-", false, 0},
        Caso{"$", false, 0}, Caso{"-$", false, 0}, Caso{"4 ", false, 0}, Caso{"1972x", false, 0},
        Caso{"\t4", false, 0}, Caso{"1/", false, 0}, Caso{"/7", false, 0}, Caso{"+-1", false, 0},
        Caso{"- 1", false, 0}, Caso{"$-1", false, 0}, Caso{"$G", false, 0}, Caso{"C", false, 0},
        Caso{"2147483648", false, 0}, Caso{"-2147483649", false, 0}, Caso{"99999999999999999999", false, 0},
        Caso{"$100000000", false, 0}, Caso{"$FFFFFFFFFFFFFFFF1", false, 0}));

}  // namespace
