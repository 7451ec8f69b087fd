// Random sequences of console operations on the plain-text device, the one
// used when standard output is not a terminal. Whatever the operations and
// whatever bytes are written into the cells, what comes out is plain text:
// - no control byte but LF: every other byte belongs to the UTF-8 glyph of
//   a cell, so nothing written by the program, or read from a birthday
//   file, can act on a terminal that shows the text later (`less`, a mail);
// - lines of at most 80 columns (a wide character takes two), without
//   trailing blanks;
// - at each key wait, unless the screen is the one written last, the text
//   ends with the screen as it stands, a line per row, blank rows at its end
//   dropped.
//
// The input is a script of steps, an operation byte (modulo 19) and its
// arguments, each a byte:
//   0 Window x1 y1 x2 y2   1 ClrScr        2 ClrEol        3 GotoXY x y
//   4 TextColor c          5 TextBackground c              6 HighVideo
//   7 SetTextAttr a        8, 9 Write n, then n codes      10 WriteLn n (mod 100), codes
//   11 Write of one code   12 AltezzaCursore top bottom (mod 15 each)
//   13 Window(1, 1, 80, 25) and ClrScr         14 ReadKey
//   15 KeyPressed, Delay, Sound and NoSound    16 the text so far checked
//   17 WriteGlifi n, then n bytes read from outside
//   18 WriteGlifi n, then n characters of characters.h
// Coordinates are taken modulo 82 (x) and 27 (y).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/cp437.h"
#include "console/crt.h"
#include "console/plain_device.h"
#include "console/screen.h"
#include "fuzz/characters.h"
#include "fuzz/check.h"
#include "fuzz/glyphs.h"
#include "fuzz/script.h"

namespace {

// The device writes to a file in memory; its end is taken as at the end of
// the process, without ending it.
class Dispositivo : public PlainDevice {
 public:
  explicit Dispositivo(int fd) : PlainDevice(fd) {}
  void Fine() { ScriviFine(); }
};

class FileInMemoria {
 public:
  FileInMemoria() : fd_(memfd_create("testo", 0)) { FUZZ_CHECK(fd_ >= 0, "no file in memory"); }
  int fd() const { return fd_; }
  void Azzera() {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0, "output not reset");
    letti_ = 0;
  }
  // What was written since the last call.
  std::string Preleva() {
    const off_t fine = lseek(fd_, 0, SEEK_CUR);
    std::string byte(static_cast<std::size_t>(fine - letti_), '\0');
    FUZZ_CHECK(pread(fd_, byte.data(), byte.size(), letti_) == static_cast<ssize_t>(byte.size()), "output not read");
    letti_ = fine;
    return byte;
  }

 private:
  int fd_;
  off_t letti_ = 0;
};

// Plain text, line by line: no control byte but LF, every byte within a
// glyph, at most 80 columns to a line, no blank at a line's end.
void ControllaTesto(std::string_view testo, const char* dopo) {
  std::size_t i = 0;
  int glifi = 0;
  bool bianco = false;
  while (i < testo.size()) {
    const auto b = static_cast<unsigned char>(testo[i]);
    if (b == '\n') {
      FUZZ_CHECK(!bianco, "after %s: a blank at the end of a line, at %zu", dopo, i);
      glifi = 0;
      ++i;
      continue;
    }
    FUZZ_CHECK(b >= 0x20 && b != 0x7f, "after %s: control byte %d at %zu", dopo, b, i);
    int colonne = 0;
    const std::size_t n = LunghezzaGlifo(testo.substr(i), colonne);
    FUZZ_CHECK(n > 0, "after %s: byte %d at %zu is no glyph's", dopo, b, i);
    bianco = b == ' ' && n == 1;
    glifi += colonne;
    FUZZ_CHECK(glifi <= Screen::kColonne, "after %s: a line longer than the screen, at %zu", dopo, i);
    i += n;
  }
  FUZZ_CHECK(glifi == 0, "after %s: the text does not end with a line end", dopo);
}

// The screen as plain text, written anew from the rule: a line per row, the
// character of every cell and its marks (a wide character once), trailing
// blanks removed, blank rows at the end dropped.
std::string Testo(const Screen& s) {
  std::string testo;
  std::string righe_bianche;
  for (int y = 1; y <= Screen::kRighe; ++y) {
    std::string riga;
    for (int x = 1; x <= Screen::kColonne; ++x) {
      const Cella& c = s.At(x, y);
      if (c.parte == Cella::kDestra) continue;
      unicode::AccodaUtf8(c.car, riga);
      for (const char32_t segno : unicode::Segni(c.segni)) unicode::AccodaUtf8(segno, riga);
    }
    riga.erase(riga.find_last_not_of(' ') + 1);
    if (riga.empty()) {
      righe_bianche += '\n';
      continue;
    }
    testo += righe_bianche + riga + '\n';
    righe_bianche.clear();
  }
  return testo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  static FileInMemoria uscita;
  uscita.Azzera();
  Copione script(dati, n);
  Dispositivo device(uscita.fd());
  AvviaConsole(device);
  std::string visto;         // everything written so far
  std::string ultimo_schermo;  // the screen at the last key wait

  while (!script.Finito()) {
    const char* nome = "?";
    switch (script.Byte() % 19) {
      case 0: {
        nome = "Window";
        const auto x1 = static_cast<std::uint8_t>(script.Tra(0, 81));
        const auto y1 = static_cast<std::uint8_t>(script.Tra(0, 26));
        const auto x2 = static_cast<std::uint8_t>(script.Tra(0, 81));
        const auto y2 = static_cast<std::uint8_t>(script.Tra(0, 26));
        Window(x1, y1, x2, y2);
        break;
      }
      case 1: nome = "ClrScr"; ClrScr(); break;
      case 2: nome = "ClrEol"; ClrEol(); break;
      case 3: {
        nome = "GotoXY";
        const auto x = static_cast<std::uint8_t>(script.Tra(0, 81));
        GotoXY(x, static_cast<std::uint8_t>(script.Tra(0, 26)));
        break;
      }
      case 4: nome = "TextColor"; TextColor(script.Byte()); break;
      case 5: nome = "TextBackground"; TextBackground(script.Byte()); break;
      case 6: nome = "HighVideo"; HighVideo(); break;
      case 7: nome = "SetTextAttr"; SetTextAttr(script.Byte()); break;
      case 8:
      case 9: nome = "Write"; Write(script.Testo(script.Byte())); break;
      case 10: nome = "WriteLn"; WriteLn(script.Testo(script.Byte() % 100)); break;
      case 11: nome = "Write of one code"; Write(static_cast<char>(script.Byte())); break;
      case 12: {
        nome = "AltezzaCursore";
        const auto inizio = static_cast<std::uint16_t>(script.Tra(0, 14));
        AltezzaCursore(inizio, static_cast<std::uint16_t>(script.Tra(0, 14)));
        break;
      }
      case 13:
        nome = "the whole screen cleared";
        Window(1, 1, 80, 25);
        ClrScr();
        break;
      case 14: {
        nome = "ReadKey";
        FUZZ_CHECK(ReadKey() == 13, "a key wait passes as if Enter were pressed");
        const std::string schermo = Testo(SchermoConsole());
        const std::string nuovo = uscita.Preleva();
        visto += nuovo;
        if (schermo != ultimo_schermo)
          FUZZ_CHECK(visto.ends_with(schermo), "at a key wait, the text does not end with the screen:\n%s",
                     schermo.c_str());
        ultimo_schermo = schermo;
        break;
      }
      case 15:
        nome = "KeyPressed, Delay, Sound";
        FUZZ_CHECK(!KeyPressed(), "a key found where none can come");
        Delay(script.Byte());
        Sound(440);
        NoSound();
        break;
      case 16:
        nome = "a look at the text";
        break;
      case 17: nome = "WriteGlifi"; WriteGlifi(script.Testo(script.Byte())); break;
      default: nome = "WriteGlifi of characters"; WriteGlifi(TestoDifficile(script.Testo(script.Byte()))); break;
    }
    const std::string nuovo = uscita.Preleva();
    ControllaTesto(nuovo, nome);
    visto += nuovo;
  }
  device.Fine();
  const std::string fine = uscita.Preleva();
  ControllaTesto(fine, "the end");
  return 0;
}
