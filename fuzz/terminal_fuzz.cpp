// Random sequences of console operations, through the screen model and the
// terminal device's output, into a terminal emulator (libvterm). After
// every operation:
// - every byte sent is one of the program's own sequences (cursor moves,
//   colours, clears, scroll regions, cursor shape and visibility, the line
//   feed of a scroll, the bell the model rang) or the UTF-8 glyph of a cell:
//   no byte written into a cell, whatever it is, ever reaches the terminal
//   as a control of its own;
// - the emulator shows exactly the model: every cell's character, colours
//   and blink, the cursor's place, visibility and shape, the bells.
//
// The input is a script, one step after another: an operation byte (its
// value modulo 14), then its arguments, each a byte:
//   0 Window x1 y1 x2 y2   1 ClrScr        2 ClrEol        3 GotoXY x y
//   4 TextColor c          5 TextBackground c              6 HighVideo
//   7 SetTextAttr a        8, 9 Write n, then n codes      10 WriteLn n (mod 100), codes
//   11 Write of one code   12 AltezzaCursore top bottom (mod 15 each)
//   13 Window(1, 1, 80, 25) and ClrScr
// Coordinates are taken modulo 82 (x) and 27 (y), so that the edges and
// just beyond them come often.
//
// The device writes to standard output, which is a file in memory here;
// standard input is the null device, so no key ever comes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/crt.h"
#include "console/screen.h"
#include "console/terminal_device.h"
#include "fuzz/check.h"
#include "fuzz/glyphs.h"
#include "fuzz/script.h"

namespace {

constexpr int kRighe = Screen::kRighe, kColonne = Screen::kColonne;

// ---- What the device writes -----------------------------------------------

class UscitaInMemoria {
 public:
  UscitaInMemoria() {
    const int fd = memfd_create("terminale", 0);
    FUZZ_CHECK(fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO, "no file in memory for the output");
    close(fd);
    const int nulla = open("/dev/null", O_RDONLY);
    FUZZ_CHECK(nulla >= 0 && dup2(nulla, STDIN_FILENO) == STDIN_FILENO, "no null device for the input");
    close(nulla);
  }
  void Azzera() {
    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "output not reset");
    letti_ = 0;
  }
  // What was written since the last call.
  std::string Preleva() {
    const off_t fine = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    std::string byte(static_cast<std::size_t>(fine - letti_), '\0');
    FUZZ_CHECK(pread(STDOUT_FILENO, byte.data(), byte.size(), letti_) == static_cast<ssize_t>(byte.size()),
               "output not read back");
    letti_ = fine;
    return byte;
  }

 private:
  off_t letti_ = 0;
};

// The device installs handlers for the signals that kill, to restore the
// terminal, and takes them away at its end; libFuzzer's own (a crash, its
// timeout alarm) must stay, or a failed check would leave no input behind.
// Every signal's action is kept and put back.
class GestoriDelFuzzer {
 public:
  GestoriDelFuzzer() {
    for (int s = 1; s <= SIGRTMAX && s < kMassimo; ++s) salvato_[s] = sigaction(s, nullptr, &azioni_[s]) == 0;
  }
  void Rimetti() const {
    for (int s = 1; s <= SIGRTMAX && s < kMassimo; ++s)
      if (salvato_[s] && s != SIGKILL && s != SIGSTOP) sigaction(s, &azioni_[s], nullptr);
  }

 private:
  static constexpr int kMassimo = 65;
  std::array<struct sigaction, kMassimo> azioni_{};
  std::array<bool, kMassimo> salvato_{};
};

// Numbers of a control sequence's parameters, or none when they are not
// plain numbers separated by ';'.
bool Numeri(std::string_view p, std::vector<int>& n) {
  n.clear();
  if (p.empty()) return true;
  int v = -1;
  for (const char c : p) {
    if (c == ';') {
      if (v < 0) return false;
      n.push_back(v);
      v = -1;
    } else if (c >= '0' && c <= '9') {
      v = (v < 0 ? 0 : v * 10) + (c - '0');
      if (v > 9999) return false;
    } else {
      return false;
    }
  }
  if (v < 0) return false;
  n.push_back(v);
  return true;
}

bool Colore(int v, int da) { return (v >= da && v <= da + 7); }

// Whether `seq` (Esc [ parameters final, the final byte included) is one
// the device sends.
bool SequenzaNota(std::string_view parametri, char finale) {
  std::vector<int> n;
  if (parametri == "?25" && (finale == 'l' || finale == 'h')) return true;  // cursor hidden, shown
  if (finale == 'c' && (parametri == "?0" || parametri == "?2" || parametri == "?6")) return true;  // Linux shape
  if (finale == 'q') return parametri == "0 " || parametri == "1 " || parametri == "3 ";  // cursor shape
  if (!Numeri(parametri, n)) return false;
  switch (finale) {
    case 'H':  // cursor position, or home
      return n.empty() || (n.size() == 2 && n[0] >= 1 && n[0] <= kRighe && n[1] >= 1 && n[1] <= kColonne);
    case 'm':  // default colours, or the colours of a cell
      if (n == std::vector<int>{0}) return true;
      return (n.size() == 3 || (n.size() == 4 && n[3] == 5)) && n[0] == 0 && (Colore(n[1], 30) || Colore(n[1], 90)) &&
             Colore(n[2], 40);
    case 'J': return n == std::vector<int>{2};  // clear the terminal
    case 'K': return n.empty();                 // clear to the end of the row
    case 'r':                                   // scroll region, or none
      return n.empty() || (n.size() == 2 && n[0] >= 1 && n[0] < n[1] && n[1] <= kRighe);
    default: return false;
  }
}

// Every byte of `out` belongs to a sequence of the program's own or to the
// glyph of a cell; the bells are counted. Empty on success, else what is
// wrong.
std::string Controlla(std::string_view out, int& campanelli) {
  std::size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == '\a') {
      ++campanelli;
      ++i;
    } else if (b == '\n') {
      ++i;
    } else if (b == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return "an Esc that starts no CSI at " + std::to_string(i);
      std::size_t k = i + 2;
      while (k < out.size() && static_cast<unsigned char>(out[k]) >= 0x20 && static_cast<unsigned char>(out[k]) <= 0x3F)
        ++k;
      if (k >= out.size()) return "a CSI cut short at " + std::to_string(i);
      if (!SequenzaNota(out.substr(i + 2, k - i - 2), out[k]))
        return "a sequence not of the program's own: ESC " + std::string(out.substr(i + 1, k - i));
      i = k + 1;
    } else if (b < 0x20 || b == 0x7f) {
      return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    } else {
      const std::size_t lunghezza = LunghezzaGlifo(out.substr(i));
      if (lunghezza == 0) return "byte " + std::to_string(b) + " is no glyph's, at " + std::to_string(i);
      i += lunghezza;
    }
  }
  return {};
}

// ---- The emulator -----------------------------------------------------------

struct Emulatore {
  VTerm* vt = vterm_new(kRighe, kColonne);
  VTermScreen* schermo = nullptr;
  bool cursore_visibile = true;
  int forma = VTERM_PROP_CURSORSHAPE_BLOCK;
  int campanelli = 0;

  static int Proprieta(VTermProp p, VTermValue* v, void* dati) {
    auto* e = static_cast<Emulatore*>(dati);
    if (p == VTERM_PROP_CURSORVISIBLE) e->cursore_visibile = v->boolean != 0;
    if (p == VTERM_PROP_CURSORSHAPE) e->forma = v->number;
    return 1;
  }
  static int Campanello(void* dati) {
    ++static_cast<Emulatore*>(dati)->campanelli;
    return 1;
  }

  Emulatore() {
    static const VTermScreenCallbacks richiami = {nullptr, nullptr, nullptr, Proprieta, Campanello, nullptr, nullptr, nullptr};
    vterm_set_utf8(vt, 1);
    schermo = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(schermo, &richiami, this);
    vterm_screen_reset(schermo, 1);
  }
  ~Emulatore() { vterm_free(vt); }
  Emulatore(const Emulatore&) = delete;
  Emulatore& operator=(const Emulatore&) = delete;

  void Alimenta(std::string_view byte) {
    vterm_input_write(vt, byte.data(), byte.size());
    vterm_screen_flush_damage(schermo);
  }
};

// ANSI orders the colours red-green-blue from the low bit, the PC
// blue-green-red.
int PcDaAnsi(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// The PC colour a terminal colour shows: the default foreground reads as 7,
// the default background as 0 (a blank the program has not drawn yet shows
// the model's initial cell); -1 for a colour the program never sends.
int Pc(const VTermColor& c, bool primo_piano) {
  if (primo_piano ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return primo_piano ? 7 : 0;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  const int i = c.indexed.idx;
  if (i < 8) return PcDaAnsi(i);
  if (i < 16 && primo_piano) return 8 + PcDaAnsi(i - 8);
  return -1;
}

char32_t Glifo(std::uint8_t car) { return car == 0 ? U' ' : cp437::kGlifi[car]; }

void ConfrontaColModello(const Emulatore& e, const Screen& m, const char* dopo) {
  for (int y = 1; y <= kRighe; ++y)
    for (int x = 1; x <= kColonne; ++x) {
      VTermScreenCell v{};
      vterm_screen_get_cell(e.schermo, VTermPos{y - 1, x - 1}, &v);
      const Cella& c = m.At(x, y);
      const char32_t glifo = v.chars[0] == 0 ? U' ' : static_cast<char32_t>(v.chars[0]);
      const bool uguale = glifo == Glifo(c.car) && v.chars[1] == 0 && v.width == 1 && Pc(v.fg, true) == (c.attr & 15) &&
                          Pc(v.bg, false) == ((c.attr >> 4) & 7) && (v.attrs.blink != 0) == ((c.attr & 128) != 0) &&
                          !v.attrs.bold && !v.attrs.underline && !v.attrs.italic && !v.attrs.reverse && !v.attrs.strike;
      FUZZ_CHECK(uguale, "after %s, column %d row %d: model code %d attribute %d, terminal U+%04X fg %d bg %d blink %d",
                 dopo, x, y, c.car, c.attr, static_cast<unsigned>(glifo), Pc(v.fg, true), Pc(v.bg, false),
                 v.attrs.blink);
    }
  VTermPos cursore;
  vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &cursore);
  FUZZ_CHECK(cursore.row + 1 == m.CursoreRiga() && cursore.col + 1 == m.CursoreColonna(),
             "after %s, the cursor at %d,%d, the model's at %d,%d", dopo, cursore.col + 1, cursore.row + 1,
             m.CursoreColonna(), m.CursoreRiga());
  const FormaCursore f = m.Forma();
  const bool visibile = f.inizio <= f.fine && f.inizio <= 7;
  FUZZ_CHECK(e.cursore_visibile == visibile, "after %s, cursor %s for shape %d-%d", dopo,
             e.cursore_visibile ? "shown" : "hidden", f.inizio, f.fine);
  if (visibile) {
    const int linee = std::min<int>(f.fine, 7) - f.inizio + 1;
    const int attesa = f == FormaCursore{} || linee >= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    FUZZ_CHECK(e.forma == attesa, "after %s, cursor shape %d for %d-%d", dopo, e.forma, f.inizio, f.fine);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  static UscitaInMemoria uscita;
  static const GestoriDelFuzzer gestori;  // libFuzzer's, as it set them before the first input
  static const bool term = setenv("TERM", "xterm-256color", 1) == 0;
  (void)term;
  uscita.Azzera();
  Copione script(dati, n);
  Emulatore emulatore;
  int campanelli_attesi = 0, campanelli_visti = 0;

  const auto mostra = [&](const char* dopo) {
    const std::string out = uscita.Preleva();
    const std::string errore = Controlla(out, campanelli_visti);
    FUZZ_CHECK(errore.empty(), "after %s: %s", dopo, errore.c_str());
    emulatore.Alimenta(out);
    FUZZ_CHECK(campanelli_visti == campanelli_attesi && emulatore.campanelli == campanelli_attesi,
               "after %s: %d bells sent, %d rung, %d expected", dopo, campanelli_visti, emulatore.campanelli,
               campanelli_attesi);
  };

  {
    TerminalDevice device;
    AvviaConsole(device);
    gestori.Rimetti();
    Screen& modello = SchermoConsole();
    mostra("the start");
    ConfrontaColModello(emulatore, modello, "the start");

    // A text written: its bells, at most 8 to a frame, are the model's own.
    const auto testo = [&](std::string_view t) {
      campanelli_attesi += std::min<int>(8, static_cast<int>(std::count(t.begin(), t.end(), '\a')));
    };
    while (!script.Finito()) {
      const char* nome = "?";
      switch (script.Byte() % 14) {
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
        case 9: {
          nome = "Write";
          const std::string_view t = script.Testo(script.Byte());
          testo(t);
          Write(t);
          break;
        }
        case 10: {
          nome = "WriteLn";
          const std::string_view t = script.Testo(script.Byte() % 100);
          testo(t);
          WriteLn(t);
          break;
        }
        case 11: {
          nome = "Write of one code";
          const char c = static_cast<char>(script.Byte());
          testo(std::string_view(&c, 1));
          Write(c);
          break;
        }
        case 12: {
          nome = "AltezzaCursore";
          const auto inizio = static_cast<std::uint16_t>(script.Tra(0, 14));
          AltezzaCursore(inizio, static_cast<std::uint16_t>(script.Tra(0, 14)));
          break;
        }
        default:
          nome = "the whole screen cleared";
          Window(1, 1, 80, 25);
          ClrScr();
          break;
      }
      mostra(nome);
      ConfrontaColModello(emulatore, modello, nome);
    }
  }
  // The end: the device's restore leaves the terminal's own colours and
  // cursor, and nothing else.
  gestori.Rimetti();
  const std::string fine = uscita.Preleva();
  FUZZ_CHECK(fine.empty() || fine.starts_with("\x1b[0m\x1b[0 q\x1b[?25h"), "the restore sent %zu other bytes", fine.size());
  int campanelli = 0;
  const std::string errore = Controlla(fine, campanelli);
  FUZZ_CHECK(errore.empty() && campanelli == 0, "at the end: %s", errore.c_str());
  return 0;
}
