#include "console/crt.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "text/cp437.h"
#include "testing/console_fixture.h"

namespace {

class Crt : public ConsoleTest {};

TEST_F(Crt, TextsFromTheSourceReachTheCellsAsCodePage437) {
  Write("Velocità è ò ù █─┘⌂☺▼"_437);
  const Screen& s = SchermoConsole();
  // Each code becomes the character of its glyph in the cell.
  EXPECT_EQ(RigaUtf8(s, 1), "Velocità è ò ù █─┘⌂☺▼");
  EXPECT_EQ(s.At(8, 1).car, cp437::kGlifi[133]);
  EXPECT_EQ(s.At(19, 1).car, cp437::kGlifi[127]);
}

// Codes that Write acts on (CR, LF, backspace, bell) become cells like any
// other; the cursor moves one column per code and wraps as usual.
TEST_F(Crt, GlyphsOnlyWriteEveryCodeAsACell) {
  GotoXY(76, 2);
  WriteGlifi(std::string_view("a\r\n\b\a\x1A\x7F\0z", 9));
  const Screen& s = SchermoConsole();
  const char32_t attesi[] = {U'a', U'♪', U'◙', U'◘', U'•'};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.At(76 + i, 2).car, attesi[i]) << i;
  EXPECT_EQ(s.At(1, 3).car, U'→');
  EXPECT_EQ(s.At(2, 3).car, U'⌂');
  EXPECT_EQ(s.At(3, 3).car, U' ');  // code 0 looks blank
  EXPECT_EQ(s.At(4, 3).car, U'z');
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 3);
}

// Runs of plain ASCII go into the row at once; whatever stands next to
// them (marks that join the letter before them, wide characters, control
// codes, bytes that are no UTF-8) must give the cells one character at a
// time would give, across the window's edge too.
TEST_F(Crt, GlyphTextsGiveTheCellsOfOneCharacterAtATime) {
  const std::string_view testi[] = {
      "Niccol\xC3\xB2 Bell\xC3\xA8",      // letters with accents, NFC
      "Jose\xCC\x81 e\xCC\x81\xCC\x80x",  // a mark after an ASCII letter, two after another
      "\xCC\x81" "abc",                        // a mark with nothing before it
      "ab\x01\xCC\x81" "c\x7F\xCC\x81",     // marks after control codes
      "\xE4\xB8\xAD" "a\xE6\x96\x87" "bc",        // wide characters between letters
      "x\x82y\xFF",                         // code-page-437 bytes
      "abcdefghijklmnopqrst\xE4\xB8\xAD",    // a wide character at the window's last column
  };
  for (const std::string_view testo : testi) {
    Window(10, 3, 30, 6);
    ClrScr();
    GotoXY(3, 2);
    WriteGlifi(testo);
    const Screen scritto = SchermoConsole();
    ClrScr();
    GotoXY(3, 2);
    Screen& s = SchermoConsole();
    unicode::PerGrafema(testo, [&s](const unicode::Grafema& g) { s.ScriviGrafema(g); });
    for (int y = 1; y <= Screen::kRighe; ++y)
      for (int x = 1; x <= Screen::kColonne; ++x) ASSERT_EQ(scritto.At(x, y), s.At(x, y)) << testo << " " << x << "," << y;
    EXPECT_EQ(scritto.CursoreColonna(), s.CursoreColonna()) << testo;
    EXPECT_EQ(scritto.CursoreRiga(), s.CursoreRiga()) << testo;
  }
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

// Records what the device was asked to show, and when.
class DeviceCheConta : public ScriptedDevice {
 public:
  void Mostra(Screen& schermo) override {
    mostrati.push_back(schermo);
    ScriptedDevice::Mostra(schermo);
  }
  void TrovaCursore(Screen& schermo) override {
    ++ricerche;
    ScriptedDevice::TrovaCursore(schermo);
  }
  std::vector<Screen> mostrati;
  int ricerche = 0;
};

class Quadri : public ::testing::Test {
 protected:
  void SetUp() override { AvviaConsole(device); }
  DeviceCheConta device;
};

// A page as the report writes it: rows blanked, then names in glyphs and
// the rest of each row as text.
void ScriviPagina(std::string_view nome) {
  for (std::uint8_t riga = 9; riga <= 24; ++riga) {
    GotoXY(1, riga);
    ClrEol();
  }
  for (int riga = 10; riga <= 23; ++riga) {
    GotoXY(13, static_cast<std::uint8_t>(riga));
    WriteGlifi(nome);
    GotoXY(33, static_cast<std::uint8_t>(riga));
    WriteGlifi("Bellandi");
    GotoXY(53, static_cast<std::uint8_t>(riga));
    WriteLn("1O Maggio 1972");
  }
}

TEST_F(Quadri, AWholePageIsShownOnceJustBeforeTheKeyIsRead) {
  ClrScr();
  ScriviPagina("Arturo");
  device.TastoAlTempo(100, 'x');
  // Nothing is shown while the page is written (the virtual clock stands
  // still, as a page takes far less than 20 ms); then the page, whole.
  ASSERT_EQ(device.mostrati.size(), 0u);
  EXPECT_EQ(ReadKey(), 'x');
  ASSERT_EQ(device.mostrati.size(), 1u);
  EXPECT_EQ(RigaSenzaCoda(device.mostrati.back(), 23), "            Arturo              Bellandi            1O Maggio 1972");
  EXPECT_EQ(device.mostrati.back().CursoreRiga(), 24);
}

TEST_F(Quadri, ChangesAreShownBeforeEveryWaitToneKeyPollAndEnd) {
  const auto mostrato = [&](const std::function<void()>& momento) {
    const std::size_t prima = device.mostrati.size();
    Write("x");
    momento();
    return device.mostrati.size() == prima + 1 && RigaSenzaCoda(device.mostrati.back(), 1).back() == 'x';
  };
  EXPECT_TRUE(mostrato([] { Delay(10); }));
  EXPECT_TRUE(mostrato([] { Sound(440); }));
  EXPECT_TRUE(mostrato([] { NoSound(); }));
  EXPECT_TRUE(mostrato([&] {
    device.Avanza(20);  // a look at the keyboard shows a frame when the last is that old
    KeyPressed();
  }));
  EXPECT_TRUE(mostrato([&] {
    device.TastoAlTempo(device.Adesso() + 1, 'k');
    ReadKey();
  }));
  EXPECT_TRUE(mostrato([] {
    try {
      Termina(0);
    } catch (const FineProcesso&) {
    }
  }));
  // With nothing new there is nothing to show.
  const std::size_t prima = device.mostrati.size();
  Delay(10);
  Sound(440);
  NoSound();
  EXPECT_EQ(device.mostrati.size(), prima);
}

// Polls in a row that each change the screen (a blinking block a poll
// long) show a frame every 20 ms of the clock, not one a poll; what the
// last of them changed shows at the next wait.
TEST_F(Quadri, LooksAtTheKeyboardShowAFrameEvery20MsAtMost) {
  Write("-");
  KeyPressed();  // long after the last frame: at once
  ASSERT_EQ(device.Quadri(), std::vector<double>{0});
  for (int n = 1; n <= 4000; ++n) {  // a second of empty polls
    GotoXY(1, 1);
    Write(n % 2 == 0 ? "-" : "+");
    KeyPressed();
  }
  const std::vector<double>& quadri = device.Quadri();
  ASSERT_EQ(quadri.size(), 50u);
  for (std::size_t i = 1; i < quadri.size(); ++i) EXPECT_DOUBLE_EQ(quadri[i] - quadri[i - 1], 20) << i;
  Delay(0);
  EXPECT_EQ(device.Quadri().size(), 51u);
  EXPECT_EQ(RigaSenzaCoda(device.mostrati.back(), 1), "-");
}

TEST_F(Quadri, AChangeIsShownWithin20MsEvenWithoutAWait) {
  Write("a");
  device.Avanza(19.9);
  Write("b");
  EXPECT_EQ(device.mostrati.size(), 0u);
  device.Avanza(0.1);
  Write("c");
  ASSERT_EQ(device.mostrati.size(), 1u);
  EXPECT_EQ(RigaSenzaCoda(device.mostrati.back(), 1), "abc");
}

TEST_F(Quadri, WhatWasDrawnBeforeALongReadIsShownWhileItGoesOn) {
  Write("Elenco");
  device.Avanza(25);
  Sorveglia();  // as the reader does once per buffer
  ASSERT_EQ(device.mostrati.size(), 1u);
  EXPECT_EQ(RigaSenzaCoda(device.mostrati.back(), 1), "Elenco");
}

// A device that shows nothing between the moments (plain text) is never
// asked the time: a report of millions of rows reads no clock per change.
TEST(QuadriSenzaTempo, ADeviceWithoutTimedFramesIsNeverAskedTheTime) {
  class SenzaTempo : public ScriptedDevice {
   public:
    bool MostraEntroUnTempo() const override { return false; }
    std::int64_t Orologio() override {
      ++letture_orologio;
      return ScriptedDevice::Orologio();
    }
    int letture_orologio = 0;
  } device;
  AvviaConsole(device);
  for (int riga = 0; riga < 100; ++riga) {
    GotoXY(13, 10);
    WriteGlifi("Arturo");
    device.Avanza(25);
    WriteLn(" Bellandi");
    Sorveglia();
  }
  EXPECT_EQ(device.letture_orologio, 0);
  FermaConsole();
}

// Five keys typed at once while the first page shows: the pages they turn
// past are never drawn, not even before their tones or when drawing one
// takes long; the tones still sound. The page the last key leads to is
// shown when its key read finds no key waiting.
TEST_F(Quadri, PagesTypedPastAreNeverShownYetTheirTonesSound) {
  ClrScr();
  ScriviPagina("Pagina 1");
  device.Tasti("xxxxx", 100);
  device.TastoAlTempo(5000, 'y');
  ReadKey();
  ASSERT_EQ(device.mostrati.size(), 1u);
  for (int pagina = 2; pagina <= 6; ++pagina) {
    ScriviPagina("Pagina " + std::to_string(pagina));
    Sound(5000);
    Delay(7);
    NoSound();
    device.Avanza(25);
    Write(' ');
    ReadKey();
  }
  // Page 6 is shown before its tones and at its key read.
  ASSERT_EQ(device.mostrati.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i)
    EXPECT_EQ(RigaSenzaCoda(device.mostrati[i], 10), "            Pagina 6            Bellandi            1O Maggio 1972");
  EXPECT_EQ(device.Toni().size(), 5u);
  EXPECT_EQ(device.Adesso(), 5000);  // the last read waited for its key
}

// The help looks at the keyboard before it reads a key: a key read then
// is no typing ahead, and what follows (the abort screen after Esc) shows at
// its tones even with more keys waiting.
TEST_F(Quadri, AKeyReadAfterALookIsNoTypingAhead) {
  device.Tasti("\x1b\x1b", 10);
  Delay(20);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  const std::size_t prima = device.mostrati.size();
  Write("PROGRAMMA INTERROTTO");
  Sound(4000);
  ASSERT_EQ(device.mostrati.size(), prima + 1);
  EXPECT_EQ(RigaSenzaCoda(device.mostrati.back(), 1), "PROGRAMMA INTERROTTO");
}

TEST_F(Quadri, WhereTheCursorWasIsAskedOnlyWhenSomethingComesBeforeTheFirstClear) {
  AltezzaCursore(12, 12);
  TextColor(15);
  TextBackground(0);
  ClrScr();
  WriteLn("report");
  Delay(1);
  EXPECT_EQ(device.ricerche, 0);

  DeviceCheConta altro;
  altro.CursoreIniziale(5, 20);
  AvviaConsole(altro);
  AltezzaCursore(12, 12);
  Write("Runtime error");
  EXPECT_EQ(altro.ricerche, 1);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 20), "    Runtime error");
  AvviaConsole(device);
}

}  // namespace
