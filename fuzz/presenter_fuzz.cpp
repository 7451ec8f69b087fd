// Random sequences of console operations on the screen model, shown through
// the presenter on a terminal of random size, into a terminal emulator
// (libvterm). After every frame:
// - every byte sent is one of the program's own sequences (cursor moves,
//   colours, clears, scroll regions, cursor shape and visibility, the line
//   feed of a scroll, the bells the model rang) or the UTF-8 glyph of a
//   cell (its character and marks): no byte written into a cell, whatever
//   it is, ever reaches the terminal as a control of its own;
// - the emulator shows exactly the model, in the rows and columns the
//   terminal has: every cell's character, marks and width, colours and
//   blink (or, on a
//   terminal that does not blink, the phase the program shows), the
//   cursor's place, visibility and shape, the bells; outside the screen,
//   nothing but blanks in the terminal's own colours.
// Before the first clear of the whole screen only the cells the program
// wrote are its own (the shell's text stays around them), so after a change
// of size only those are compared.
//
// The input is a script. First the terminal: a byte whose bit 7 asks for a
// size of its own (then rows and columns, a byte each, 1-60 and 1-140; else
// 25 x 80), bit 6 for the Linux console, bit 5 for a terminal that does not
// blink; then the row and column where its cursor stands. Then the steps:
// an operation byte (bit 7: a frame follows; bits 0-4: the operation,
// modulo 20), then its arguments, each a byte:
//   0 Window x1 y1 x2 y2   1 ClrScr        2 ClrEol        3 GotoXY x y
//   4 TextColor c          5 TextBackground c              6 HighVideo
//   7 SetTextAttr a        8, 9 n, then n codes written    10 n (mod 100), codes, CR LF
//   11 one code written    12 AltezzaCursore top bottom (mod 15 each)
//   13 Window(1, 1, 80, 25) and ClrScr
//   14 the terminal resized: rows, columns     15 another program drew on it
//   16 the blink phase switched                17 a frame
//   18 n, then n bytes read from outside, written as characters
//   19 n, then n characters of characters.h written
// Coordinates are taken modulo 82 (x) and 27 (y), so that the edges and
// just beyond them come often.
#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"
#include "console/presenter.h"
#include "console/screen.h"
#include "fuzz/characters.h"
#include "fuzz/check.h"
#include "fuzz/glyphs.h"
#include "fuzz/script.h"

namespace {

// ---- What the presenter may send ----------------------------------------

// The numbers of a control sequence's parameters; false when they are not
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

bool Tra(int v, int da, int a) { return v >= da && v <= a; }
bool PrimoPiano(int v) { return Tra(v, 30, 37) || Tra(v, 90, 97); }
bool Sfondo(int v) { return Tra(v, 40, 47); }

// SGR: the default colours; a reset and a cell's colours (and blink); or
// only what changes, in the order foreground, background, blink.
bool ColoriNoti(const std::vector<int>& n) {
  if (n.empty()) return false;
  if (n[0] == 0)
    return n.size() == 1 || ((n.size() == 3 || (n.size() == 4 && n[3] == 5)) && PrimoPiano(n[1]) && Sfondo(n[2]));
  std::size_t i = 0;
  if (i < n.size() && PrimoPiano(n[i])) ++i;
  if (i < n.size() && Sfondo(n[i])) ++i;
  if (i < n.size() && n[i] == 5) ++i;
  return i == n.size();
}

// Whether Esc [ `parametri` `finale` is a sequence the presenter sends to a
// terminal of `righe` x `colonne`.
bool SequenzaNota(std::string_view parametri, char finale, int righe, int colonne) {
  if (parametri == "?25" && (finale == 'l' || finale == 'h')) return true;  // cursor hidden, shown
  if (finale == 'c') return parametri == "?0" || parametri == "?2" || parametri == "?6";  // Linux cursor shape
  if (finale == 'q') return parametri == "0 " || parametri == "1 " || parametri == "3 ";  // cursor shape
  std::vector<int> n;
  if (!Numeri(parametri, n)) return false;
  switch (finale) {
    case 'H':  // cursor position (the column left out is 1), or home
      return n.empty() || (n.size() <= 2 && Tra(n[0], 1, righe) && (n.size() == 1 || Tra(n[1], 1, colonne)));
    case 'C': return n.empty() || (n.size() == 1 && Tra(n[0], 1, colonne - 1));  // cursor forward
    case 'm': return ColoriNoti(n);
    case 'J': return n.empty() || n == std::vector<int>{2};  // clear from the cursor down, or all
    case 'K': return n.empty();                 // clear to the end of the row
    case 'r':                                   // scroll region, or none
      return n.empty() || (n.size() == 2 && n[0] >= 1 && n[0] < n[1] && n[1] <= righe);
    default: return false;
  }
}

// Empty when every byte of `out` belongs to a sequence of the program's own
// or to the glyph of a cell, else what is wrong; the bells are counted.
std::string Controlla(std::string_view out, int righe, int colonne, int& campanelli) {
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
      if (!SequenzaNota(out.substr(i + 2, k - i - 2), out[k], righe, colonne))
        return "a sequence not of the program's own: ESC " + std::string(out.substr(i + 1, k - i));
      i = k + 1;
    } else if (b < 0x20 || b == 0x7f) {
      return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    } else {
      const std::size_t lunghezza = LunghezzaGlifo(out.substr(i));
      if (lunghezza == 0)
        return "byte " + std::to_string(b) + " is no glyph's, at " + std::to_string(i);
      i += lunghezza;
    }
  }
  return {};
}

// ---- The emulator ---------------------------------------------------------

struct Emulatore {
  VTerm* vt;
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

  Emulatore(int righe, int colonne) : vt(vterm_new(righe, colonne)) {
    static const VTermScreenCallbacks richiami = {nullptr, nullptr, nullptr, Proprieta, Campanello,
                                                  nullptr, nullptr, nullptr};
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
  VTermScreenCell At(int colonna, int riga) const {
    VTermScreenCell v{};
    vterm_screen_get_cell(schermo, VTermPos{riga - 1, colonna - 1}, &v);
    return v;
  }
};

// ANSI orders the colours red-green-blue from the low bit, the PC
// blue-green-red.
int PcDaAnsi(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// The PC colour a terminal colour shows: the default foreground reads as 7,
// the default background as 0 (so a blank the program has not drawn shows
// the model's initial cell); -1 for a colour the program never sends.
int Pc(const VTermColor& c, bool primo_piano) {
  if (primo_piano ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return primo_piano ? 7 : 0;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  const int i = c.indexed.idx;
  if (i < 8) return PcDaAnsi(i);
  if (i < 16 && primo_piano) return 8 + PcDaAnsi(i - 8);
  return -1;
}

bool AltriAttributi(const VTermScreenCell& v) {
  return v.attrs.bold || v.attrs.underline || v.attrs.italic || v.attrs.reverse || v.attrs.strike;
}

char32_t Glifo(const VTermScreenCell& v) { return v.chars[0] == 0 ? U' ' : static_cast<char32_t>(v.chars[0]); }

// The terminal shows cell `c`: its character and marks, the first column
// of a wide character two columns wide, its second the continuation.
bool Mostra(const VTermScreenCell& v, const Cella& c) {
  // The emulator keeps no colours of its own for the continuation.
  if (c.parte == Cella::kDestra) return v.chars[0] == static_cast<std::uint32_t>(-1);
  {
    const auto segni = unicode::Segni(c.segni);
    if (Glifo(v) != c.car || v.width != (c.parte == Cella::kSinistra ? 2 : 1)) return false;
    for (std::size_t k = 0; k < VTERM_MAX_CHARS_PER_CELL - 1; ++k)
      if (v.chars[k + 1] != (k < segni.size() ? segni[k] : 0)) return false;
  }
  return Pc(v.fg, true) == (c.attr & 15) &&
         Pc(v.bg, false) == ((c.attr >> 4) & 7) && (v.attrs.blink != 0) == ((c.attr & 128) != 0) && !AltriAttributi(v);
}

bool Vuota(const VTermScreenCell& v) {
  return Glifo(v) == U' ' && VTERM_COLOR_IS_DEFAULT_FG(&v.fg) && VTERM_COLOR_IS_DEFAULT_BG(&v.bg) && !v.attrs.blink &&
         !AltriAttributi(v);
}

struct Prova {
  Screen modello;
  RegistroModifiche modifiche;  // what the model tells the presenter
  Presenter presenter;
  Emulatore emulatore;
  OpzioniTerminale opzioni;
  int righe, colonne;
  bool fase_accesa = true;
  bool ridimensionato = false;  // the size changed before the first clear
  int campanelli_attesi = 0, campanelli_visti = 0;

  Prova(OpzioniTerminale o, int r, int c) : presenter(o), emulatore(r, c), opzioni(o), righe(r), colonne(c) {
    presenter.Dimensioni(r, c);
    modello.Osserva(&modifiche);
  }

  // A cell as the program means to show it.
  Cella Attesa(const Cella& c) const {
    if (opzioni.lampeggia || !(c.attr & 128)) return c;
    Cella m = fase_accesa ? c : Cella{};
    m.attr = static_cast<std::uint8_t>(c.attr & 127);
    return m;
  }

  void Quadro(const char* dopo) {
    campanelli_attesi += static_cast<int>(std::min(modifiche.campanelli, 8u));
    const std::string quadro = presenter.Quadro(modello, modifiche);
    const std::string errore = Controlla(quadro, righe, colonne, campanelli_visti);
    FUZZ_CHECK(errore.empty(), "after %s: %s", dopo, errore.c_str());
    emulatore.Alimenta(quadro);
    FUZZ_CHECK(campanelli_visti == campanelli_attesi && emulatore.campanelli == campanelli_attesi,
               "after %s: %d bells sent, %d rung, %d expected", dopo, campanelli_visti, emulatore.campanelli,
               campanelli_attesi);
    Confronta(dopo);
    // The restore bytes are ready at every frame, for any end that comes.
    int campanelli = 0;
    const std::string ripristino(presenter.Ripristino());
    const std::string errore_ripristino = Controlla(ripristino, righe, colonne, campanelli);
    FUZZ_CHECK(errore_ripristino.empty() && campanelli == 0, "the restore after %s: %s", dopo,
               errore_ripristino.c_str());
  }

  void Confronta(const char* dopo) const {
    const int scarto = presenter.Scarto();
    const bool pulito = presenter.Pulito();
    for (int riga = 1; riga <= righe; ++riga)
      for (int x = 1; x <= colonne; ++x) {
        const int y = riga - scarto;
        const VTermScreenCell v = emulatore.At(x, riga);
        if (y < 1 || y > Screen::kRighe || x > Screen::kColonne) {
          // Before the first clear, what scrolls off the top of the screen
          // goes on into the shell's text above it.
          const bool sopra = !pulito && y < 1;
          FUZZ_CHECK(Vuota(v) || sopra || (!pulito && ridimensionato),
                     "after %s, terminal column %d row %d outside the screen shows U+%04X", dopo, x, riga,
                     static_cast<unsigned>(Glifo(v)));
          continue;
        }
        if (!pulito && ridimensionato && !modello.Toccata(x, y)) continue;
        Cella c = Attesa(modello.At(x, y));
        // A wide character whose second half the terminal has no column
        // for shows as a blank.
        if (c.parte == Cella::kSinistra && x == colonne) c = Cella{U' ', c.attr};
        FUZZ_CHECK(Mostra(v, c),
                   "after %s, column %d row %d (terminal row %d): model U+%04X part %d marks %zu attribute %d, "
                   "terminal U+%04X width %d fg %d bg %d blink %d",
                   dopo, x, y, riga, static_cast<unsigned>(c.car), c.parte, unicode::Segni(c.segni).size(), c.attr,
                   static_cast<unsigned>(Glifo(v)), v.width, Pc(v.fg, true), Pc(v.bg, false), v.attrs.blink);
      }
    const FormaCursore f = modello.Forma();
    const bool visibile = f.Visibile();
    FUZZ_CHECK(emulatore.cursore_visibile == visibile, "after %s, cursor %s for shape %d-%d", dopo,
               emulatore.cursore_visibile ? "shown" : "hidden", f.inizio, f.fine);
    if (!visibile) return;
    VTermPos cursore;
    vterm_state_get_cursorpos(vterm_obtain_state(emulatore.vt), &cursore);
    const int riga = std::clamp(modello.CursoreRiga() + scarto, 1, righe);
    const int colonna = std::clamp(modello.CursoreColonna(), 1, colonne);
    FUZZ_CHECK(cursore.row + 1 == riga && cursore.col + 1 == colonna,
               "after %s, the cursor at terminal %d,%d, the model's at %d,%d (terminal %d,%d)", dopo, cursore.col + 1,
               cursore.row + 1, modello.CursoreColonna(), modello.CursoreRiga(), colonna, riga);
    const int linee = std::min<int>(f.fine, 7) - f.inizio + 1;
    const int attesa =
        f == FormaCursore{} || linee >= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    // The Linux console's own sequence means nothing to the emulator.
    if (!opzioni.console_linux)
      FUZZ_CHECK(emulatore.forma == attesa, "after %s, cursor shape %d for %d-%d", dopo, emulatore.forma, f.inizio,
                 f.fine);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  Copione script(dati, n);
  const std::uint8_t tipo = script.Byte();
  int righe = Screen::kRighe, colonne = Screen::kColonne;
  if (tipo & 128) {
    righe = script.Tra(1, 60);
    colonne = script.Tra(1, 140);
  }
  OpzioniTerminale opzioni;
  opzioni.console_linux = (tipo & 64) != 0;
  opzioni.lampeggia = (tipo & 32) == 0;
  Prova p(opzioni, righe, colonne);

  // Where the terminal's cursor stands at start, as the shell left it.
  const int riga_trovata = script.Tra(1, righe);
  const int colonna_trovata = script.Tra(1, colonne);
  p.emulatore.Alimenta("\x1b[" + std::to_string(riga_trovata) + ";" + std::to_string(colonna_trovata) + "H");
  p.presenter.Colloca(riga_trovata);
  p.modello.PosizionaCursore(std::min(colonna_trovata, Screen::kColonne), riga_trovata - p.presenter.Scarto());

  Screen& m = p.modello;
  while (!script.Finito()) {
    const std::uint8_t passo = script.Byte();
    const char* nome = "?";
    switch ((passo & 31) % 20) {
      case 0: {
        nome = "Window";
        const auto x1 = static_cast<std::uint8_t>(script.Tra(0, 81));
        const auto y1 = static_cast<std::uint8_t>(script.Tra(0, 26));
        const auto x2 = static_cast<std::uint8_t>(script.Tra(0, 81));
        const auto y2 = static_cast<std::uint8_t>(script.Tra(0, 26));
        m.Window(x1, y1, x2, y2);
        break;
      }
      case 1: nome = "ClrScr"; m.ClrScr(); break;
      case 2: nome = "ClrEol"; m.ClrEol(); break;
      case 3: {
        nome = "GotoXY";
        const auto x = static_cast<std::uint8_t>(script.Tra(0, 81));
        m.GotoXY(x, static_cast<std::uint8_t>(script.Tra(0, 26)));
        break;
      }
      case 4: nome = "TextColor"; m.TextColor(script.Byte()); break;
      case 5: nome = "TextBackground"; m.TextBackground(script.Byte()); break;
      case 6: nome = "HighVideo"; m.HighVideo(); break;
      case 7: nome = "SetTextAttr"; m.SetTextAttr(script.Byte()); break;
      case 8:
      case 9:
      case 10: {
        nome = "a text written";
        const std::size_t quanti = (passo & 31) % 20 == 10 ? script.Byte() % 100 : script.Byte();
        for (const char c : script.Testo(quanti)) m.Scrivi(static_cast<std::uint8_t>(c));
        if ((passo & 31) % 20 == 10) {
          m.Scrivi(13);
          m.Scrivi(10);
        }
        break;
      }
      case 11: nome = "a code written"; m.Scrivi(script.Byte()); break;
      case 12: {
        nome = "AltezzaCursore";
        const auto inizio = static_cast<std::uint16_t>(script.Tra(0, 14));
        m.AltezzaCursore(inizio, static_cast<std::uint16_t>(script.Tra(0, 14)));
        break;
      }
      case 13:
        nome = "the whole screen cleared";
        m.Window(1, 1, 80, 25);
        m.ClrScr();
        break;
      case 14:
        nome = "a resize";
        p.righe = script.Tra(1, 60);
        p.colonne = script.Tra(1, 140);
        if (!p.presenter.Pulito()) p.ridimensionato = true;
        vterm_set_size(p.emulatore.vt, p.righe, p.colonne);
        p.presenter.Dimensioni(p.righe, p.colonne);
        break;
      case 15:
        nome = "another program's output";
        // Only after the first clear is the whole terminal the program's.
        if (p.presenter.Pulito()) {
          p.emulatore.Alimenta("\x1b[0;1;35;44m\x1b[H\x1b[2JA shell prompt $ \x1b[3;7Hls\r\n\x1b[?25h");
          p.presenter.Dimentica();
        }
        break;
      case 16:
        nome = "the blink phase";
        p.fase_accesa = !p.fase_accesa;
        p.presenter.FaseLampeggio(p.fase_accesa);
        // The program redraws at once: the cells shown change.
        p.Quadro(nome);
        break;
      case 17:
        nome = "a frame";
        p.Quadro(nome);
        break;
      case 18:
        nome = "a text read from outside";
        unicode::PerGrafema(script.Testo(script.Byte()), [&](const unicode::Grafema& g) { m.ScriviGrafema(g); });
        break;
      default:
        nome = "characters written";
        unicode::PerGrafema(TestoDifficile(script.Testo(script.Byte())),
                            [&](const unicode::Grafema& g) { m.ScriviGrafema(g); });
        break;
    }
    if (passo & 128) p.Quadro(nome);
  }
  p.Quadro("the last frame");
  return 0;
}
