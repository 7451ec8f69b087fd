#include "console/crt.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "testing/console_fixture.h"

namespace {

class Crt : public ConsoleTest {};

TEST_F(Crt, TextsFromTheSourceReachTheCellsAsCodePage437) {
  Write("Velocità è ò ù █─┘⌂☺▼"_437);
  const Screen& s = SchermoConsole();
  const int attesi[] = {'V', 'e', 'l', 'o', 'c', 'i', 't', 133, ' ', 138, ' ', 149, ' ', 151, ' ', 219, 196, 217,
                        127, 1,   31};
  for (int i = 0; i < static_cast<int>(std::size(attesi)); ++i) EXPECT_EQ(s.At(i + 1, 1).car, attesi[i]) << i;
}

TEST_F(Crt, BreakIsNoticedAtTheNextOutputAndEndsWith255) {
  Write("abc");
  device.Tasti("x\x03y");
  EXPECT_EQ(CodiceDiUscita([] { Write("never"); }), 255);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 1), "abc^C");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(Crt, BreakIsNoticedByReadKey) {
  device.TastoAlTempo(500, 3);
  EXPECT_EQ(CodiceDiUscita([] { ReadKey(); }), 255);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 1), "^C");
}

TEST_F(Crt, LongWorkNoticesABreakAndEndsWith255) {
  Write("abc");
  device.Tasti("x");
  Sorveglia();  // no break: the keys stay for the program
  EXPECT_EQ(ReadKey(), 'x');
  device.TastoAlTempo(10, 3);
  EXPECT_EQ(CodiceDiUscita([] {
              for (;;) {
                Sorveglia();
                Delay(1);
              }
            }),
            255);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 1), "abc^C");
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(Crt, KeysWithoutACodeArriveAsZeroThenTheirScanCode) {
  device.Tasti(std::string_view("\0\x50" "a", 3));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 80);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Crt, LowFrequenciesDoNothing) {
  Sound(18);
  Sound(19);
  Delay(5);
  NoSound();
  ASSERT_EQ(device.Toni().size(), 1u);
  EXPECT_EQ(device.Toni()[0], (Tono{19, 0, 5}));
}

TEST_F(Crt, RuntimeErrorLineAndCode) {
  GotoXY(1, 3);
  EXPECT_EQ(CodiceDiUscita([] { ErroreRuntime(203, "InsDopo"); }), 203);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 3), "Runtime error 203 at InsDopo.");
  EXPECT_EQ(WhereY(), 4);
}

}  // namespace
