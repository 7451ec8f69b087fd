#include "console/plain_device.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "text/cp437.h"
#include "console/crt.h"
#include "testing/console_fixture.h"

namespace {

// The plain device writing into a temporary file; the end of the process
// comes back to the test, after everything has been written.
class DeviceInFile : public PlainDevice {
 public:
  explicit DeviceInFile(std::FILE* file, std::FILE* errori) : PlainDevice(fileno(file), fileno(errori)) {}
  [[noreturn]] void Termina(int codice) override {
    ScriviFine();
    throw FineProcesso{codice};
  }
};

class TestoSemplice : public ConsoleTest {
 protected:
  ~TestoSemplice() override {
    std::fclose(file_);
    std::fclose(errori_);
  }

  // Everything the device has written so far, to standard output or error.
  static std::string Contenuto(std::FILE* file) {
    std::string out;
    char buf[4096];
    for (off_t da = 0;;) {
      const ssize_t n = pread(fileno(file), buf, sizeof buf, da);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
      da += n;
    }
  }
  std::string Scritto() const { return Contenuto(file_); }
  std::string Errori() const { return Contenuto(errori_); }

  std::FILE* file_ = std::tmpfile();
  std::FILE* errori_ = std::tmpfile();
  DeviceInFile in_testo{file_, errori_};
};

std::string TestoDi(const Screen& s) {
  std::string t;
  AccodaSchermo(s, t);
  return t;
}

// Screens drawn on the scripted console, and their text.
TEST_F(TestoSemplice, AScreenIsItsGlyphsRowByRowWithoutTrailingBlanksOrBlankRowsAtItsEnd) {
  struct Caso {
    const char* nome;
    std::function<void()> disegna;
    std::string testo;
  };
  const Caso casi[] = {
      {"an empty screen gives nothing", [] {}, ""},
      {"blank rows above the text stay, colours and blink count for nothing",
       [] {
         GotoXY(5, 3);
         TextColor(15 + 128);
         TextBackground(4);
         Write("Velocità █─┘ "_437);
       },
       "\n\n    Velocità █─┘\n"},
      {"codes 0 and 32 are blanks, the glyph of 255 is not",
       [] {
         Write(std::string_view("a  \0\0", 5));
         GotoXY(1, 2);
         Write("b\xFF");
       },
       "a\nb\u00A0\n"},
      {"codes below 32 and 127 show as their glyphs, never as control bytes",
       [] { Write("\x01\x09\x1B\x7F"); }, "☺○←⌂\n"},
      {"a wide character once, marks after their character, \"?\" for what would act",
       [] { WriteGlifi("中文 e\u0301\u202E😀"); }, "中文 e\u0301?😀\n"},
      // A wide character over one half of another: the other half is a
      // blank, as a terminal shows it, and keeps its column.
      {"a wide character one column before a wide one",
       [] {
         WriteGlifi("a中b");
         GotoXY(1, 1);
         WriteGlifi("文");
       },
       "文 b\n"},
      {"a wide character one column after a wide one",
       [] {
         WriteGlifi("a中bc");
         GotoXY(3, 1);
         WriteGlifi("文");
       },
       "a 文c\n"},
      {"blank rows between texts stay",
       [] {
         Write("uno");
         GotoXY(1, 4);
         Write("quattro");
       },
       "uno\n\n\nquattro\n"},
      {"the bottom row and a full row",
       [] {
         GotoXY(1, 24);
         Write(std::string(80, 'x'));
         Write("fondo");
       },
       std::string(23, '\n') + std::string(80, 'x') + "\nfondo\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    AvviaConsole(device);
    caso.disegna();
    EXPECT_EQ(TestoDi(SchermoConsole()), caso.testo);
  }
}

TEST_F(TestoSemplice, EveryKeyWaitWritesTheScreenOnceAndPassesAtOnceTheEndWritesTheLastScreen) {
  AvviaConsole(in_testo);
  Write("pagina 1");
  EXPECT_FALSE(KeyPressed());
  const std::uint8_t tasto = ReadKey();
  EXPECT_NE(tasto, 0);  // no second code waits
  EXPECT_NE(tasto, 3);  // not the break
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(Scritto(), "pagina 1\n");

  ReadKey();  // the same screen again
  EXPECT_EQ(Scritto(), "pagina 1\n");
  Sound(440);
  Delay(60000);
  NoSound();
  GotoXY(1, 2);
  Write("pagina 2");
  ReadKey();
  EXPECT_EQ(Scritto(), "pagina 1\npagina 1\npagina 2\n");

  // The end writes the screen it is left on, unless it was just written...
  EXPECT_EQ(CodiceDiUscita([] { Termina(1); }), 1);
  EXPECT_EQ(Scritto(), "pagina 1\npagina 1\npagina 2\n");
  // ... and a screen cleared to nothing gives nothing.
  ClrScr();
  EXPECT_EQ(CodiceDiUscita([] { Termina(0); }), 0);
  EXPECT_EQ(Scritto(), "pagina 1\npagina 1\npagina 2\n");
  GotoXY(1, 3);
  Write("fine");
  EXPECT_EQ(CodiceDiUscita([] { Termina(128); }), 128);
  EXPECT_EQ(Scritto(), "pagina 1\npagina 1\npagina 2\n\n\nfine\n");
}

// Text handed over as text comes out as it is, once, in its place after
// what scrolled away before it; the end writes nothing more of a screen
// cleared to nothing. A screen row handed over as text reads as its cells.
TEST_F(TestoSemplice, TextHandedOverComesOutOnceInItsPlace) {
  AvviaConsole(in_testo);
  ASSERT_TRUE(UscitaTesto());
  Window(1, 1, 80, 2);
  WriteLn("salita 1");
  WriteLn("salita 2");
  WriteLn();
  Window(1, 1, 80, 25);
  ClrScr();
  WriteLn("cornice");
  WriteLn();
  TextColor(128);
  WriteLn("  lampeggia");
  TextColor(0);
  WriteLn("normale   ");
  std::string righe;
  for (std::uint8_t y = 1; y <= 4; ++y) AccodaRigaSchermo(y, righe);
  ScriviTestoSemplice(righe);
  EXPECT_FALSE(RigaLampeggia(1));
  EXPECT_TRUE(RigaLampeggia(3));
  ScriviTestoSemplice("a\tb\n");
  ScriviTestoSemplice(std::string(3 * kMassimoTestoSchermo, 'x') + "\n");
  ClrScr();
  EXPECT_EQ(CodiceDiUscita([] { Termina(0); }), 0);
  EXPECT_EQ(Scritto(), "salita 1\nsalita 2\ncornice\n\n  lampeggia\nnormale\na\tb\n" +
                           std::string(3 * kMassimoTestoSchermo, 'x') + "\n");
  EXPECT_EQ(Errori(), "");
}

// What is written after a failure begins goes to standard error, from its
// first row that holds something; what scrolled away before it stays on
// standard output, and a screen never written stays unwritten.
TEST_F(TestoSemplice, AFailuresRowsGoToStandardErrorAndNothingElseOfTheScreen) {
  AvviaConsole(in_testo);
  Window(1, 1, 80, 3);
  WriteLn("salita 1");
  WriteLn("salita 2");
  WriteLn("salita 3");
  WriteLn();
  Delay(1);
  Window(1, 1, 80, 25);
  GotoXY(1, 10);
  Write("cornice mai scritta");
  GotoXY(1, 12);
  InizioErrore();
  WriteLn();
  WriteLn("Errore #21");
  WriteLn("  Proramma abortito! <==");
  EXPECT_EQ(CodiceDiUscita([] { Termina(128); }), 128);
  EXPECT_EQ(Scritto(), "salita 1\nsalita 2\n");
  EXPECT_EQ(Errori(), "Errore #21\n  Proramma abortito! <==\n");
}

// As the help does: text rises through a window under a frame row, a line
// at a time, then the whole screen is cleared for the last message.
TEST_F(TestoSemplice, RowsThatScrollOutOfTheWindowComeOutOnceInOrderHoweverSeldomTheConsoleShowsThem) {
  std::string atteso;
  for (int i = 1; i <= 30; ++i) atteso += i == 7 ? "\n" : "riga " + std::to_string(i) + "\n";
  atteso += "\nfine\n";

  for (const bool mostra : {true, false}) {
    SCOPED_TRACE(mostra ? "shown at every call" : "never shown until the end");
    std::fclose(file_);
    file_ = std::tmpfile();
    DeviceInFile dispositivo(file_, errori_);
    AvviaConsole(dispositivo);
    Screen& s = SchermoConsole();
    auto scrivi = [&](const std::string& testo) {
      if (mostra)
        Write(testo);
      else
        for (const char c : testo) s.Scrivi(static_cast<std::uint8_t>(c));
    };
    scrivi("cornice");
    Window(1, 6, 80, 24);
    GotoXY(1, 19);
    for (int i = 1; i <= 30; ++i) scrivi(i == 7 ? "\r\n" : "riga " + std::to_string(i) + "\r\n");
    for (int i = 0; i < 25; ++i) scrivi("\r\n");
    Window(1, 1, 80, 25);
    ClrScr();
    scrivi("\r\nfine");
    EXPECT_EQ(CodiceDiUscita([] { Termina(1); }), 1);
    EXPECT_EQ(Scritto(), atteso);
  }
}

}  // namespace

// A report that cannot be written (a full disk) must not end as a success:
// the exit code says so, and standard error says why.
TEST(TestoSempliceSuDiscoPieno, ATextThatCannotBeWrittenEndsWithTheWriteErrorCode) {
  EXPECT_EXIT(
      {
        const int pieno = open("/dev/full", O_WRONLY);
        if (pieno < 0) std::_Exit(99);
        PlainDevice device(pieno);
        device.DopoErroreScrittura(" durante la scrittura dell'elenco");
        AvviaConsole(device);
        Write("pagina 1");
        ReadKey();
        Termina(0);
      },
      ::testing::ExitedWithCode(kCodiceErroreScrittura), "Errore #28 durante la scrittura dell'elenco");
}
