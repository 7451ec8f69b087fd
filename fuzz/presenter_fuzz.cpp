// Random sequences of console operations on the screen model, shown through
// the presenter on a terminal of random size. After every frame:
// - every byte sent is one of the program's own sequences (cursor moves,
//   colours, clears, scroll regions, cursor shape and visibility, the line
//   feed of a scroll, the bells the model rang) or the UTF-8 glyph of a
//   cell (its character and marks): no byte written into a cell, whatever
//   it is, ever reaches the terminal as a control of its own;
// - a terminal shows exactly the model, in the rows and columns the
//   terminal has: every cell's character, marks and width, colours and
//   blink (or, on a terminal that does not blink, the phase the program
//   shows), the cursor's place, visibility and shape, the bells; outside the
//   screen, nothing but blanks in the terminal's own colours.
// Two terminals read the bytes. A terminal of the program's own sequences,
// in this file, reads them at every frame, its characters' widths and
// marks those of the program's own classes. A terminal emulator (libvterm)
// reads them too and is compared at every eighth frame and at the last, as
// long as every character sent is one whose width and marks its tables
// give as the program's do (they lag behind the Unicode the program knows:
// U+07FD and U+061A are marks it has never heard of).
// Before the first clear of the whole screen only the cells the program
// wrote are its own (the shell's text stays around them), so after a change
// of size only those are compared.
//
// The input is a script. First the terminal: a byte whose bit 7 asks for a
// size of its own (then rows and columns, a byte each, 1-60 and 1-140; else
// 25 x 80), bit 6 for the Linux console, bit 5 for a terminal that does not
// blink; then the row and column where its cursor stands. Then the steps:
// an operation byte (bit 7: a frame follows; bits 0-4: the operation,
// modulo 20), then its arguments, each a byte. Of the frames asked for
// (bit 7, operations 16 and 17) only the first six are drawn; the last
// frame always is:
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
#include <array>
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

// What a terminal shows in one of its cells, read the same way from both
// terminals.
struct Vista {
  char32_t car = U' ';
  std::array<char32_t, unicode::Grafema::kMassimoSegni> segni{};
  std::uint8_t n_segni = 0;
  std::uint8_t larghezza = 1;
  bool seguito = false;  // the second column of a wide character
  std::int8_t fg = 7, bg = 0;  // PC colours; -1 for one the program never sends
  bool fg_normale = true, bg_normale = true;  // the terminal's own colours
  bool lampeggia = false;
  bool altri = false;  // bold, underline and the like
};

// ANSI orders the colours red-green-blue from the low bit, the PC
// blue-green-red.
int PcDaAnsi(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// A terminal that knows the program's sequences and nothing more, with
// autowrap, scroll regions and wide characters as xterm has them, and the
// program's own character classes.
class TerminaleDiProva {
 public:
  static constexpr int kMassimoRighe = 60, kMassimoColonne = 140;

  // The cells live in one buffer for the whole process, laid out for the
  // largest terminal: a run allocates nothing for them.
  TerminaleDiProva(int righe, int colonne) : celle_(Celle()) {
    righe_ = righe;
    colonne_ = colonne;
    Cancella(true);
    Dimensioni(righe, colonne);
  }
  TerminaleDiProva(const TerminaleDiProva&) = delete;
  TerminaleDiProva& operator=(const TerminaleDiProva&) = delete;

  // What a larger size uncovers is blank; what a smaller one leaves out
  // is gone.
  void Dimensioni(int righe, int colonne) {
    for (int y = 1; y <= righe; ++y)
      for (int x = (y <= righe_ ? colonne_ + 1 : 1); x <= colonne; ++x) CellaDi(x, y) = Vista{};
    righe_ = righe;
    colonne_ = colonne;
    riga = std::min(riga, righe);
    colonna = std::min(colonna, colonne);
    alto_ = 1;
    basso_ = righe;
    in_sospeso_ = false;
  }
  const Vista& At(int x, int y) const { return celle_[static_cast<std::size_t>((y - 1) * kMassimoColonne + x - 1)]; }

  void Stampa(char32_t c, int larghezza) {
    if (in_sospeso_) {
      colonna = 1;
      ACapo();
    }
    if (colonna + larghezza - 1 > colonne_) {
      if (larghezza > colonne_) return;
      colonna = 1;
      ACapo();
    }
    // A half of a wide character written over leaves the other half blank.
    if (Cella(colonna).seguito) Cella(colonna - 1) = Bianca();
    if (colonna + larghezza <= colonne_ && Cella(colonna + larghezza).seguito)
      Cella(colonna + larghezza) = Bianca();
    Vista v = penna_;
    v.car = c;
    v.larghezza = static_cast<std::uint8_t>(larghezza);
    Cella(colonna) = v;
    if (larghezza == 2) {
      Vista seconda = penna_;
      seconda.seguito = true;
      seconda.larghezza = 0;
      Cella(colonna + 1) = seconda;
    }
    colonna += larghezza;
    if (colonna > colonne_) {
      colonna = colonne_;
      in_sospeso_ = true;
    }
  }
  void Segno(char32_t s) {
    int x = in_sospeso_ ? colonna : colonna - 1;
    if (x < 1) return;
    if (Cella(x).seguito && x > 1) --x;
    Vista& v = Cella(x);
    if (v.n_segni < v.segni.size()) v.segni[v.n_segni++] = s;
  }
  void ACapo() {
    in_sospeso_ = false;
    if (riga == basso_) {
      for (int y = alto_; y < basso_; ++y)
        for (int x = 1; x <= colonne_; ++x) CellaDi(x, y) = At(x, y + 1);
      for (int x = 1; x <= colonne_; ++x) CellaDi(x, basso_) = Bianca();
    } else if (riga < righe_) {
      ++riga;
    }
  }
  void InizioRiga() {
    colonna = 1;
    in_sospeso_ = false;
  }
  void Posiziona(int y, int x) {
    riga = std::clamp(y, 1, righe_);
    colonna = std::clamp(x, 1, colonne_);
    in_sospeso_ = false;
  }
  void Avanti(int n) {
    colonna = std::min(colonna + n, colonne_);
    in_sospeso_ = false;
  }
  void Cancella(bool tutto) {
    const Vista bianca = Bianca();
    for (int y = tutto ? 1 : riga; y <= righe_; ++y) {
      const int da = (tutto || y > riga) ? 1 : colonna;
      std::fill_n(&CellaDi(da, y), colonne_ - da + 1, bianca);
    }
  }
  void Regione(int alto, int basso) {
    alto_ = alto;
    basso_ = basso;
    Posiziona(1, 1);
  }
  void Colori(const std::vector<int>& n) {
    if (n.empty()) penna_ = Vista{};
    for (const int v : n) {
      if (v == 0) {
        penna_ = Vista{};
      } else if (v == 5) {
        penna_.lampeggia = true;
      } else if (Tra(v, 30, 37) || Tra(v, 90, 97)) {
        penna_.fg = static_cast<std::int8_t>((v >= 90 ? 8 : 0) + PcDaAnsi(v % 10));
        penna_.fg_normale = false;
      } else if (Tra(v, 40, 47)) {
        penna_.bg = static_cast<std::int8_t>(PcDaAnsi(v - 40));
        penna_.bg_normale = false;
      } else {
        penna_.altri = true;
      }
    }
  }

  int riga = 1, colonna = 1;
  bool cursore_visibile = true;
  int forma = VTERM_PROP_CURSORSHAPE_BLOCK;
  int campanelli = 0;

 private:
  Vista Bianca() const {
    Vista v = penna_;
    v.car = U' ';
    return v;
  }
  static Vista* Celle() {
    static std::vector<Vista> celle(static_cast<std::size_t>(kMassimoRighe * kMassimoColonne));
    return celle.data();
  }
  Vista& CellaDi(int x, int y) { return celle_[static_cast<std::size_t>((y - 1) * kMassimoColonne + x - 1)]; }
  Vista& Cella(int x) { return CellaDi(x, riga); }

  int righe_ = 0, colonne_ = 0;
  Vista* celle_;
  Vista penna_;
  int alto_ = 1, basso_ = 1;
  bool in_sospeso_ = false;  // written in the last column: the next character wraps
};

// Whether the emulator's tables give `c` the width, or the part of a mark,
// that the program's classes give it; each character is asked once.
bool EmulatoreLoConosce(char32_t c) {
  static std::vector<std::uint8_t> noti(0x110000);  // 0 not yet asked, 1 the same, 2 another
  if (c >= noti.size()) return false;
  if (noti[c] == 0) {
    static VTerm* sonda = [] {
      VTerm* vt = vterm_new(1, 8);
      vterm_set_utf8(vt, 1);
      vterm_screen_reset(vterm_obtain_screen(vt), 1);
      return vt;
    }();
    VTermScreen* schermo = vterm_obtain_screen(sonda);
    std::string byte = "\x1b[H\x1b[2Ja";
    unicode::AccodaUtf8(c, byte);
    byte += 'b';
    vterm_input_write(sonda, byte.data(), byte.size());
    vterm_screen_flush_damage(schermo);
    VTermScreenCell prima{}, seconda{};
    vterm_screen_get_cell(schermo, VTermPos{0, 0}, &prima);
    vterm_screen_get_cell(schermo, VTermPos{0, 1}, &seconda);
    bool uguale = false;
    switch (unicode::ClasseDi(c)) {
      case unicode::Classe::kSegno: uguale = prima.chars[1] == c; break;
      case unicode::Classe::kLargo: uguale = seconda.chars[0] == c && seconda.width == 2; break;
      case unicode::Classe::kStretto: uguale = seconda.chars[0] == c && seconda.width == 1; break;
      case unicode::Classe::kIllegibile:
      case unicode::Classe::kOmesso: break;  // never in a cell
    }
    noti[c] = uguale ? 1 : 2;
  }
  return noti[c] == 1;
}

// Empty when every byte of `out` belongs to a sequence of the program's own
// or to the glyph of a cell, else what is wrong. When `t` is given, it reads
// them as a terminal does, bells included; `estranei` are also told whether
// a character was sent that the emulator's tables read otherwise.
std::string Controlla(std::string_view out, int righe, int colonne, TerminaleDiProva* t, bool* estranei = nullptr) {
  std::size_t i = 0;
  std::vector<int> n;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == '\a') {
      if (t) ++t->campanelli;
      ++i;
    } else if (b == '\n') {
      if (t) t->ACapo();
      ++i;
    } else if (b == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return "an Esc that starts no CSI at " + std::to_string(i);
      std::size_t k = i + 2;
      while (k < out.size() && static_cast<unsigned char>(out[k]) >= 0x20 && static_cast<unsigned char>(out[k]) <= 0x3F)
        ++k;
      if (k >= out.size()) return "a CSI cut short at " + std::to_string(i);
      const std::string_view parametri = out.substr(i + 2, k - i - 2);
      const char finale = out[k];
      if (!SequenzaNota(parametri, finale, righe, colonne))
        return "a sequence not of the program's own: ESC " + std::string(out.substr(i + 1, k - i));
      if (t) {
        if (parametri == "?25") {
          t->cursore_visibile = finale == 'h';
        } else if (finale == 'q') {
          t->forma = parametri[0] == '3' ? VTERM_PROP_CURSORSHAPE_UNDERLINE : VTERM_PROP_CURSORSHAPE_BLOCK;
        } else if (finale != 'c' && Numeri(parametri, n)) {
          const auto p = [&](std::size_t j, int d) { return j < n.size() ? n[j] : d; };
          switch (finale) {
            case 'H': t->Posiziona(p(0, 1), p(1, 1)); break;
            case 'C': t->Avanti(p(0, 1)); break;
            case 'm': t->Colori(n); break;
            case 'J': t->Cancella(p(0, 0) == 2); break;
            case 'r': t->Regione(p(0, 1), p(1, righe)); break;
            default: break;  // EL comes only in the restore, which no terminal is given here
          }
        }
      }
      i = k + 1;
    } else if (b < 0x20 || b == 0x7f) {
      return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    } else {
      int larghezza = 1;
      const std::size_t lunghezza = LunghezzaGlifo(out.substr(i), larghezza);
      if (lunghezza == 0)
        return "byte " + std::to_string(b) + " is no glyph's, at " + std::to_string(i);
      if (t) {
        // The glyph's character, then its marks.
        bool primo = true;
        for (std::size_t j = i; j < i + lunghezza;) {
          char32_t c = static_cast<unsigned char>(out[j]);
          std::size_t passo = 1;
          if (c >= 0x80) {
            const LetturaUtf8 letta = LeggiUtf8(out.substr(j, i + lunghezza - j));
            c = letta.c;
            passo = letta.byte;
          }
          if (c >= 0x80 && estranei && !EmulatoreLoConosce(c)) *estranei = true;
          if (primo)
            t->Stampa(c, larghezza);
          else
            t->Segno(c);
          primo = false;
          j += passo;
        }
      }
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

Vista VistaDi(const VTermScreenCell& v) {
  Vista vista;
  vista.seguito = v.chars[0] == static_cast<std::uint32_t>(-1);
  vista.car = v.chars[0] == 0 || vista.seguito ? U' ' : static_cast<char32_t>(v.chars[0]);
  while (vista.n_segni < vista.segni.size() && v.chars[vista.n_segni + 1] != 0) {
    vista.segni[vista.n_segni] = static_cast<char32_t>(v.chars[vista.n_segni + 1]);
    ++vista.n_segni;
  }
  vista.larghezza = static_cast<std::uint8_t>(v.width);
  vista.fg = static_cast<std::int8_t>(Pc(v.fg, true));
  vista.bg = static_cast<std::int8_t>(Pc(v.bg, false));
  vista.fg_normale = VTERM_COLOR_IS_DEFAULT_FG(&v.fg);
  vista.bg_normale = VTERM_COLOR_IS_DEFAULT_BG(&v.bg);
  vista.lampeggia = v.attrs.blink != 0;
  vista.altri = v.attrs.bold || v.attrs.underline || v.attrs.italic || v.attrs.reverse || v.attrs.strike;
  return vista;
}

// The terminal shows cell `c`: its character and marks, the first column
// of a wide character two columns wide, its second the continuation.
bool Mostra(const Vista& v, const Cella& c) {
  // The emulator keeps no colours of its own for the continuation.
  if (c.parte == Cella::kDestra) return v.seguito;
  if (v.seguito) return false;
  {
    const auto segni = unicode::Segni(c.segni);
    if (v.car != c.car || v.larghezza != (c.parte == Cella::kSinistra ? 2 : 1)) return false;
    if (segni.size() != v.n_segni) return false;
    for (std::size_t k = 0; k < segni.size(); ++k)
      if (v.segni[k] != segni[k]) return false;
  }
  return v.fg == (c.attr & 15) && v.bg == ((c.attr >> 4) & 7) && v.lampeggia == ((c.attr & 128) != 0) && !v.altri;
}

bool Vuota(const Vista& v) {
  return !v.seguito && v.car == U' ' && v.fg_normale && v.bg_normale && !v.lampeggia && !v.altri;
}

// What the comparison reads of a terminal: its cells, its cursor.
struct LetturaVterm {
  const Emulatore& e;
  const char* nome = "the emulator";
  Vista At(int x, int riga) const { return VistaDi(e.At(x, riga)); }
  bool CursoreVisibile() const { return e.cursore_visibile; }
  int Forma() const { return e.forma; }
  int Campanelli() const { return e.campanelli; }
  void Cursore(int& riga, int& colonna) const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &p);
    riga = p.row + 1;
    colonna = p.col + 1;
  }
};

struct LetturaDiProva {
  const TerminaleDiProva& t;
  const char* nome = "the terminal of the program's sequences";
  const Vista& At(int x, int riga) const { return t.At(x, riga); }
  bool CursoreVisibile() const { return t.cursore_visibile; }
  int Forma() const { return t.forma; }
  int Campanelli() const { return t.campanelli; }
  void Cursore(int& riga, int& colonna) const {
    riga = t.riga;
    colonna = t.colonna;
  }
};

struct Prova {
  // The emulator is compared at every so many frames (and at the last).
  static constexpr int kOgniQuadri = 8;
  static constexpr int kMassimoQuadri = 6;

  Screen modello;
  RegistroModifiche modifiche;  // what the model tells the presenter
  Presenter presenter;
  Emulatore emulatore;
  TerminaleDiProva terminale;
  OpzioniTerminale opzioni;
  int righe, colonne;
  bool fase_accesa = true;
  bool ridimensionato = false;  // the size changed before the first clear
  int campanelli_attesi = 0;
  int quadri = 0;
  int quadri_chiesti = 0;
  // Every character sent so far is read alike by the emulator's tables and
  // the program's classes: the emulator's screen can be compared.
  bool emulatore_fedele = true;

  Prova(OpzioniTerminale o, int r, int c)
      : presenter(o), emulatore(r, c), terminale(r, c), opzioni(o), righe(r), colonne(c) {
    presenter.Dimensioni(r, c);
    modello.Osserva(&modifiche);
  }

  // Bytes from outside the program: both terminals read them.
  void Alimenta(std::string_view byte) {
    emulatore.Alimenta(byte);
    AlimentaEstraneo(byte);
  }
  // Another program's output, in sequences of its own: read here by the
  // few rules it needs.
  void AlimentaEstraneo(std::string_view byte) {
    std::vector<int> n;
    for (std::size_t i = 0; i < byte.size();) {
      const char b = byte[i];
      if (b == '\r') {
        terminale.InizioRiga();
        ++i;
      } else if (b == '\n') {
        terminale.ACapo();
        ++i;
      } else if (b == 0x1b) {
        std::size_t k = i + 2;
        while (k < byte.size() && byte[k] >= 0x20 && byte[k] <= 0x3F) ++k;
        const std::string_view parametri = byte.substr(i + 2, k - i - 2);
        const char finale = byte[k];
        if (parametri == "?25") {
          terminale.cursore_visibile = finale == 'h';
        } else if (Numeri(parametri, n)) {
          const auto p = [&](std::size_t j, int d) { return j < n.size() ? n[j] : d; };
          if (finale == 'H') terminale.Posiziona(p(0, 1), p(1, 1));
          if (finale == 'm') terminale.Colori(n);
          if (finale == 'J') terminale.Cancella(p(0, 0) == 2);
        }
        i = k + 1;
      } else {
        terminale.Stampa(static_cast<unsigned char>(b), 1);
        ++i;
      }
    }
  }
  void Dimensioni(int r, int c) {
    righe = r;
    colonne = c;
    vterm_set_size(emulatore.vt, r, c);
    terminale.Dimensioni(r, c);
    presenter.Dimensioni(r, c);
  }

  // A cell as the program means to show it.
  Cella Attesa(const Cella& c) const {
    if (opzioni.lampeggia || !(c.attr & 128)) return c;
    Cella m = fase_accesa ? c : Cella{};
    m.attr = static_cast<std::uint8_t>(c.attr & 127);
    return m;
  }

  // A frame the script asks for: at most kMassimoQuadri of them, so that a
  // run stays short (the presenter looks at every cell at every frame);
  // the changes of the steps after them come out in the last frame.
  void QuadroChiesto(const char* dopo) {
    if (quadri_chiesti++ < kMassimoQuadri) Quadro(dopo);
  }

  void Quadro(const char* dopo, bool ultimo = false) {
    campanelli_attesi += static_cast<int>(std::min(modifiche.campanelli, 8u));
    const std::string& quadro = presenter.Quadro(modello, modifiche);
    bool estranei = false;
    const std::string errore = Controlla(quadro, righe, colonne, &terminale, &estranei);
    FUZZ_CHECK(errore.empty(), "after %s: %s", dopo, errore.c_str());
    Confronta(dopo, LetturaDiProva{terminale});
    if (estranei) emulatore_fedele = false;
    if (emulatore_fedele) {
      emulatore.Alimenta(quadro);
      if (ultimo || ++quadri % kOgniQuadri == 0) Confronta(dopo, LetturaVterm{emulatore});
    }
    // The restore bytes are ready at every frame, for any end that comes.
    const std::string ripristino(presenter.Ripristino());
    const std::string errore_ripristino = Controlla(ripristino, righe, colonne, nullptr);
    FUZZ_CHECK(errore_ripristino.empty() && ripristino.find('\a') == std::string::npos, "the restore after %s: %s",
               dopo, errore_ripristino.c_str());
  }

  template <class Lettura>
  void Confronta(const char* dopo, const Lettura& terminale_letto) const {
    FUZZ_CHECK(terminale_letto.Campanelli() == campanelli_attesi, "after %s, %s rang %d bells, %d expected", dopo,
               terminale_letto.nome, terminale_letto.Campanelli(), campanelli_attesi);
    const int scarto = presenter.Scarto();
    const bool pulito = presenter.Pulito();
    for (int riga = 1; riga <= righe; ++riga)
      for (int x = 1; x <= colonne; ++x) {
        const int y = riga - scarto;
        Vista v = terminale_letto.At(x, riga);
        if (y < 1 || y > Screen::kRighe || x > Screen::kColonne) {
          // Before the first clear, what scrolls off the top of the screen
          // goes on into the shell's text above it.
          const bool sopra = !pulito && y < 1;
          FUZZ_CHECK(Vuota(v) || sopra || (!pulito && ridimensionato),
                     "after %s, %s column %d row %d outside the screen shows U+%04X", dopo, terminale_letto.nome,
                     x, riga, static_cast<unsigned>(v.car));
          continue;
        }
        if (!pulito && ridimensionato && !modello.Toccata(x, y)) continue;
        // Beside a cell the shell's text still holds, the half of a wide
        // character an emulator moved there on the resize may stand: the
        // emulator then reads the program's narrow cell as wide.
        if (!pulito && ridimensionato && x < Screen::kColonne && !modello.Toccata(x + 1, y) && v.larghezza == 2 &&
            modello.At(x, y).parte == Cella::kIntera)
          v.larghezza = 1;
        Cella c = Attesa(modello.At(x, y));
        // A wide character whose second half the terminal has no column
        // for shows as a blank.
        if (c.parte == Cella::kSinistra && x == colonne) c = Cella{U' ', c.attr};
        FUZZ_CHECK(Mostra(v, c),
                   "after %s, column %d row %d (terminal row %d): model U+%04X part %d marks %zu attribute %d, "
                   "%s U+%04X width %d marks %d fg %d bg %d blink %d",
                   dopo, x, y, riga, static_cast<unsigned>(c.car), c.parte, unicode::Segni(c.segni).size(), c.attr,
                   terminale_letto.nome, static_cast<unsigned>(v.car), v.larghezza, v.n_segni, v.fg, v.bg,
                   v.lampeggia);
      }
    const FormaCursore f = modello.Forma();
    const bool visibile = f.Visibile();
    FUZZ_CHECK(terminale_letto.CursoreVisibile() == visibile, "after %s, cursor of %s %s for shape %d-%d", dopo,
               terminale_letto.nome, terminale_letto.CursoreVisibile() ? "shown" : "hidden", f.inizio, f.fine);
    if (!visibile) return;
    int riga_t = 0, colonna_t = 0;
    terminale_letto.Cursore(riga_t, colonna_t);
    const int riga = std::clamp(modello.CursoreRiga() + scarto, 1, righe);
    const int colonna = std::clamp(modello.CursoreColonna(), 1, colonne);
    FUZZ_CHECK(riga_t == riga && colonna_t == colonna,
               "after %s, the cursor of %s at %d,%d, the model's at %d,%d (terminal %d,%d)", dopo,
               terminale_letto.nome, colonna_t, riga_t, modello.CursoreColonna(), modello.CursoreRiga(), colonna, riga);
    const int linee = std::min<int>(f.fine, 7) - f.inizio + 1;
    const int attesa =
        f == FormaCursore{} || linee >= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    // The Linux console's own sequence means nothing to the emulator.
    if (!opzioni.console_linux)
      FUZZ_CHECK(terminale_letto.Forma() == attesa, "after %s, cursor shape %d of %s for %d-%d", dopo,
                 terminale_letto.Forma(), terminale_letto.nome, f.inizio, f.fine);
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
  p.Alimenta("\x1b[" + std::to_string(riga_trovata) + ";" + std::to_string(colonna_trovata) + "H");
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
      case 14: {
        nome = "a resize";
        const int r = script.Tra(1, 60);
        if (!p.presenter.Pulito()) p.ridimensionato = true;
        p.Dimensioni(r, script.Tra(1, 140));
        break;
      }
      case 15:
        nome = "another program's output";
        // Only after the first clear is the whole terminal the program's.
        if (p.presenter.Pulito()) {
          p.Alimenta("\x1b[0;1;35;44m\x1b[H\x1b[2JA shell prompt $ \x1b[3;7Hls\r\n\x1b[?25h");
          p.presenter.Dimentica();
        }
        break;
      case 16:
        nome = "the blink phase";
        p.fase_accesa = !p.fase_accesa;
        p.presenter.FaseLampeggio(p.fase_accesa);
        // The program redraws at once: the cells shown change.
        p.QuadroChiesto(nome);
        break;
      case 17:
        nome = "a frame";
        p.QuadroChiesto(nome);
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
    if (passo & 128) p.QuadroChiesto(nome);
  }
  p.Quadro("the last frame", true);
  return 0;
}
