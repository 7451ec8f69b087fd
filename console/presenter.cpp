// The PC screen on a terminal.
//
// Cells. Every cell is sent as the UTF-8 of its character and then of its
// marks; a wide character is sent once, for its two cells. No cell holds a
// character that acts on a terminal (a code-page-437 code is held as its
// glyph, a control or layout character as "?"), so no cell byte ever acts as
// a control character; the terminal is taken to be UTF-8. Colours are set explicitly for every cell (SGR 30-37/90-97 for
// the 16 foregrounds, 40-47 for the 8 backgrounds, 5 for blink), so the
// screen looks the same whatever the terminal's own colours are. A frame is
// the difference from a shadow copy of what the terminal shows; scrolls of
// full-width windows are done by the terminal itself (a scroll region and a
// line feed), which keeps frames small while the help text rises line by
// line. Every erase the terminal does is in its default colours and the rows
// it blanks are then drawn, so nothing hangs on whether the terminal paints
// erased cells in the current background. No alternate screen: the last
// screen stays when the program ends.
//
// Where the screen stands. Until the program clears the whole screen, its
// text appears where the terminal's cursor was found, under the shell's
// prompt, and only cells the program has written or cleared are drawn (each
// in its own colours): the shell's text stays around them and scrolls up
// with them, as on a PC. Once the program has cleared its screen, the
// 80 x 25 cells occupy the top-left corner and nothing else is visible.
//
// Other sizes. On a terminal taller than 25 rows whose cursor is below row
// 25 at start, the model's row 25 is the cursor's row until the first clear.
// On a terminal narrower than 80 columns the columns that do not fit are
// not drawn; on one shorter than 25 rows the bottom rows are shown (they
// hold the pause prompt and the cursor, the top only a frame row) unless the
// cursor stands higher: then the top rows are. Nothing is ever written
// outside the terminal.
//
// The cursor shape is given in scan lines of an 8-line cell. The usual 6-7
// is the terminal's own default cursor; a shape that lies outside the cell
// (the start-up 12-12, as on the PC's 8-line cells) shows no cursor at all; a
// shape of three lines or more is a block, a thinner one an underline. The
// Linux console (TERM=linux) has its own sequence for this. A hidden cursor
// is not moved.

#include "console/presenter.h"

#include <algorithm>
#include <charconv>

#include "text/cp437.h"


namespace {

void AggiungiNumero(std::string& out, int n) {
  char cifre[12];
  const auto fine = std::to_chars(cifre, cifre + sizeof cifre, n).ptr;
  out.append(cifre, fine);
}

// CUP: cursor to row;column (1-based); what is left out is 1.
void AggiungiPosizione(std::string& out, int riga, int colonna) {
  out += "\x1b[";
  if (riga != 1 || colonna != 1) AggiungiNumero(out, riga);
  if (colonna != 1) {
    out += ';';
    AggiungiNumero(out, colonna);
  }
  out += 'H';
}

// The PC palette is blue-green-red from the low bit, ANSI is red-green-blue:
// swapping bits 0 and 2 turns one into the other.
constexpr int Ansi(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

int PrimoPiano(std::uint8_t attr) { return ((attr & 15) < 8 ? 30 : 90) + Ansi(attr & 7); }
int Sfondo(std::uint8_t attr) { return 40 + Ansi((attr >> 4) & 7); }

// SGR from the colours `prima` to `attr`: only what changes, or a reset and
// everything when the colours before are unknown or the blink goes off.
void AggiungiColori(std::string& out, std::optional<std::uint8_t> prima, std::uint8_t attr) {
  out += "\x1b[";
  if (!prima || ((*prima & 128) && !(attr & 128))) {
    out += "0;";
    AggiungiNumero(out, PrimoPiano(attr));
    out += ';';
    AggiungiNumero(out, Sfondo(attr));
    if (attr & 128) out += ";5";
  } else {
    bool primo = true;
    const auto parte = [&](int n) {
      if (!primo) out += ';';
      AggiungiNumero(out, n);
      primo = false;
    };
    if ((*prima & 15) != (attr & 15)) parte(PrimoPiano(attr));
    if ((*prima & 112) != (attr & 112)) parte(Sfondo(attr));
    if ((attr & 128) && !(*prima & 128)) parte(5);
  }
  out += 'm';
}

std::string_view SequenzaForma(FormaCursore f, bool console_linux) {
  if (f == FormaCursore{}) return console_linux ? "\x1b[?0c" : "\x1b[0 q";  // the terminal's default
  const int linee = std::min<int>(f.fine, 7) - f.inizio + 1;
  if (linee >= 3) return console_linux ? "\x1b[?6c" : "\x1b[1 q";  // blinking block
  return console_linux ? "\x1b[?2c" : "\x1b[3 q";                  // blinking underline
}

// How far down the terminal shows the model before the first clear: a short
// terminal shows the bottom of the screen; on a taller one the model may
// stand lower (`voluto`), as long as all of it fits.
int ScartoIniziale(int righe_terminale, int voluto) {
  if (righe_terminale < Screen::kRighe) return righe_terminale - Screen::kRighe;
  return std::clamp(voluto, 0, righe_terminale - Screen::kRighe);
}

// Whether every terminal draws the cell in the columns the model gives it:
// a character of ASCII or of the code page 437 glyphs, without marks.
bool LarghezzaCerta(const Cella& c) { return c.segni == 0 && (c.car < 0x80 || cp437::EGlifo(c.car)); }

// The most cells drawn again, one byte each, in place of a cursor move.
constexpr int kRiempimentoMassimo = 3;

}  // namespace

void RegistroModifiche::Scorre(const Rettangolo& area, const Cella*, std::uint8_t attr) {
  if (quanti < kMassimo)
    scorrimenti[static_cast<std::size_t>(quanti++)] = {area, attr};
  else
    troppi = true;
}

void RegistroModifiche::PulitoTutto() {
  // A clear of the whole screen makes every earlier scroll irrelevant.
  ++pulizie_totali;
  quanti = 0;
  troppi = false;
}

void RegistroModifiche::Azzera() {
  quanti = 0;
  troppi = false;
  pulizie_totali = 0;
  campanelli = 0;
}

Presenter::Presenter(OpzioniTerminale opzioni) : opzioni_(opzioni) {
  // Room for the largest frame (every cell with its own position and
  // colours), so that drawing never allocates: when memory has run out, the
  // program's last message must still reach the screen.
  quadro_.reserve(Screen::kColonne * Screen::kRighe * (36 + kMassimoByteCella));
  ripristino_.reserve(64);
  ripristino_ = "\x1b[0m";
  ripristino_ += SequenzaForma(FormaCursore{}, opzioni_.console_linux);
  ripristino_ += "\x1b[?25h";
}

void Presenter::Dimensioni(int righe, int colonne) {
  if (righe == righe_ && colonne == colonne_) return;
  righe_ = righe;
  colonne_ = colonne;
  ridimensionato_ = iniziato_;  // before the first frame there is nothing to redraw
  // ...but where the screen stands must fit the new size, or a scroll would
  // be replayed on rows the terminal no longer has.
  if (!iniziato_) scarto_ = ScartoIniziale(righe_, scarto_);
}

void Presenter::Colloca(int riga) {
  scarto_ = ScartoIniziale(righe_, std::clamp(riga, 1, righe_) - Screen::kRighe);
}

void Presenter::Dimentica() {
  for (auto& o : ombra_) o.nota = false;
  riga_t_ = colonna_t_ = 0;
  attr_t_.reset();
  forma_t_.reset();
  cursore_visibile_t_ = true;
  // Redrawn from a clear: what another program left is not the screen's.
  pulito_ = true;
  ridimensionato_ = true;
}

Cella Presenter::MostrataSpenta(const Cella& c) const {
  Cella spenta{' ', static_cast<std::uint8_t>(c.attr & 127)};
  if (!fase_accesa_) return spenta;  // a wide character's two halves become two blanks
  spenta = c;
  spenta.attr = static_cast<std::uint8_t>(c.attr & 127);
  return spenta;
}

int Presenter::ScartoPerCursore(int riga_cursore) const {
  if (righe_ >= Screen::kRighe) return 0;
  const int in_basso = righe_ - Screen::kRighe;
  if (riga_cursore + in_basso >= 1) return in_basso;
  return std::max(in_basso, std::min(0, righe_ - riga_cursore));
}

void Presenter::Posiziona(int riga, int colonna) {
  if (riga == riga_t_ && colonna == colonna_t_) return;
  AggiungiPosizione(quadro_, riga, colonna);
  riga_t_ = riga;
  colonna_t_ = colonna;
}

void Presenter::ImpostaAttributo(std::uint8_t attr) {
  if (attr_t_ == attr) return;
  AggiungiColori(quadro_, attr_t_, attr);
  attr_t_ = attr;
}

void Presenter::Cancella() {
  // Default colours, so that beside and below the 80 x 25 cells the
  // terminal shows nothing at all; then every cell is drawn.
  quadro_ += "\x1b[0m\x1b[H\x1b[2J";
  attr_t_.reset();
  riga_t_ = colonna_t_ = 1;
  for (auto& o : ombra_) o.nota = false;
}

void Presenter::RipetiScorrimento(const RegistroModifiche::Scorrimento& s) {
  // Narrower windows are left to the difference: a terminal scrolls whole rows.
  if (s.area.x1 != 1 || s.area.x2 != Screen::kColonne) return;
  int alto = s.area.y1 + scarto_;
  const int basso = std::min(s.area.y2 + scarto_, righe_);
  // Before the first clear the shell's text above the screen goes up too.
  if (!pulito_ && s.area.y1 == 1 && s.area.y2 == Screen::kRighe) alto = 1;
  alto = std::max(alto, 1);
  if (basso - alto < 1) return;  // a single row: the difference redraws it

  // The row that comes in is blanked in the default colours and drawn anew.
  if (attr_t_) quadro_ += "\x1b[0m";
  attr_t_.reset();
  if (alto == 1 && basso == righe_) {
    Posiziona(basso, 1);
    quadro_ += '\n';  // LF at the bottom row: the whole terminal scrolls
  } else {
    quadro_ += "\x1b[";  // DECSTBM: the scroll region
    AggiungiNumero(quadro_, alto);
    quadro_ += ';';
    AggiungiNumero(quadro_, basso);
    quadro_ += 'r';
    riga_t_ = colonna_t_ = 0;  // DECSTBM homes the cursor
    Posiziona(basso, 1);
    quadro_ += "\n\x1b[r";  // LF at the region's bottom, then the region reset
    riga_t_ = colonna_t_ = 0;
  }
  const int y2 = basso - scarto_;
  for (int y = std::max(s.area.y1, alto - scarto_); y < y2; ++y)
    for (int x = 1; x <= Screen::kColonne; ++x) OmbraDi(x, y) = OmbraDi(x, y + 1);
  for (int x = 1; x <= Screen::kColonne; ++x) OmbraDi(x, y2) = {Cella{' ', 7}, false};
}

void Presenter::VaiA(int riga, int colonna, const Screen& schermo, int riga_modello) {
  if (riga == riga_t_ && colonna > colonna_t_ && colonna_t_ > 0 && attr_t_) {
    // A few cells ahead on the same row: drawing again the cells between,
    // when they are shown as they are and in the current colours, is
    // shorter than a move.
    bool si = colonna - colonna_t_ <= kRiempimentoMassimo;
    for (int x = colonna_t_; si && x < colonna; ++x) {
      const Ombra& o = OmbraDi(x, riga_modello);
      const Cella m = Mostrata(schermo.At(x, riga_modello));
      si = o.nota && o.cella == m && m.attr == *attr_t_ && m.car >= 32 && m.car < 127 && m.segni == 0 &&
           m.parte == Cella::kIntera;
    }
    if (si) {
      for (int x = colonna_t_; x < colonna; ++x) quadro_ += static_cast<char>(OmbraDi(x, riga_modello).cella.car);
      colonna_t_ = colonna;
      return;
    }
    quadro_ += "\x1b[";  // CUF: so many columns forward
    if (colonna - colonna_t_ > 1) AggiungiNumero(quadro_, colonna - colonna_t_);
    quadro_ += 'C';
    colonna_t_ = colonna;
    return;
  }
  Posiziona(riga, colonna);
}

void Presenter::DisegnaCelle(const Screen& schermo) {
  const int ultima = std::min(Screen::kColonne, colonne_);
  lampeggianti_ = false;
  for (int y = 1; y <= Screen::kRighe; ++y) {
    const int riga = y + scarto_;
    if (riga < 1 || riga > righe_) continue;
    for (int x = 1; x <= ultima; ++x) {
      const Cella& cella = schermo.At(x, y);
      if (cella.attr & 128) lampeggianti_ = true;
      Ombra& ombra = OmbraDi(x, y);
      // The shell's text stays, but not a cell the program drew that a
      // narrow window's scroll has since filled from the shell's text below.
      if (!pulito_ && !schermo.Toccata(x, y) && !ombra.nota) continue;
      const Cella mostrata = Mostrata(cella);
      // The second half of a wide character is drawn with its first.
      if (mostrata.parte == Cella::kDestra) continue;
      const bool larga = mostrata.parte == Cella::kSinistra;
      const auto uguale = [&](int colonna, const Cella& m) {
        const Ombra& o = OmbraDi(colonna, y);
        return o.nota && o.cella == m;
      };
      const Cella seconda = larga ? Mostrata(schermo.At(x + 1, y)) : Cella{};
      if (uguale(x, mostrata) && (!larga || uguale(x + 1, seconda))) continue;
      VaiA(riga, x, schermo, y);
      ImpostaAttributo(mostrata.attr);
      ombra = {mostrata, true};
      if (larga && x + 1 > colonne_) {
        // No column for its second half on this terminal: a blank, which
        // the shadow takes for the character, so it is not sent again.
        quadro_ += ' ';
        colonna_t_ = 0;
        continue;
      }
      AccodaGlifo(mostrata, quadro_);
      if (larga) OmbraDi(++x, y) = {seconda, true};
      // After the terminal's last column a wrap is pending: place anew. So
      // too after a character whose width a terminal may see otherwise than
      // the tables do (one with marks, or outside ASCII and code page 437):
      // the next cell goes where the model has it, whatever was drawn.
      colonna_t_ = x == colonne_ || !LarghezzaCerta(mostrata) ? 0 : x + 1;
    }
  }
}

void Presenter::AggiornaCursore(const Screen& schermo) {
  const FormaCursore forma = schermo.Forma();
  if (!forma.Visibile()) {
    if (cursore_visibile_t_) quadro_ += "\x1b[?25l";  // DECTCEM
    cursore_visibile_t_ = false;
    return;
  }
  if (forma_t_ != forma) {
    quadro_ += SequenzaForma(forma, opzioni_.console_linux);
    forma_t_ = forma;
  }
  Posiziona(std::clamp(schermo.CursoreRiga() + scarto_, 1, righe_),
            std::clamp(schermo.CursoreColonna(), 1, colonne_));
  if (!cursore_visibile_t_) quadro_ += "\x1b[?25h";
  cursore_visibile_t_ = true;
}

void Presenter::PreparaRipristino(const Screen& schermo) {
  // Built at every frame, and so at the end after memory ran out: the text
  // keeps its capacity from one call to the next.
  ripristino_ = "\x1b[0m";
  ripristino_ += SequenzaForma(FormaCursore{}, opzioni_.console_linux);
  ripristino_ += "\x1b[?25h";
  const int riga = schermo.CursoreRiga() + scarto_;
  if (riga < 1 || riga > righe_) return;
  AggiungiPosizione(ripristino_, riga, std::clamp(schermo.CursoreColonna(), 1, colonne_));
  // Once the program has cleared the screen everything from the cursor on is
  // its own, and the shell writes there next: EL alone would leave what
  // stands below (the help's key line) beside the shell's next lines. Before
  // that clear, what lies below belongs to the terminal and stays.
  ripristino_ += pulito_ ? "\x1b[J" : "\x1b[K";  // ED / EL from the cursor on
}

const std::string& Presenter::Quadro(const Screen& schermo, RegistroModifiche& registro) {
  quadro_.clear();
  iniziato_ = true;
  const bool ridimensionato = ridimensionato_;
  ridimensionato_ = false;
  if (registro.pulizie_totali > 0 || registro.troppi) {
    // Too many scrolls to replay are as good as a clear: after them nothing
    // of what the terminal showed before is left on a PC either.
    pulito_ = true;
    scarto_ = ScartoPerCursore(schermo.CursoreRiga());
    Cancella();
  } else if (ridimensionato) {
    if (pulito_) {
      scarto_ = ScartoPerCursore(schermo.CursoreRiga());
      Cancella();
    } else {
      scarto_ = ScartoIniziale(righe_, scarto_);
      for (auto& o : ombra_) o.nota = false;
      riga_t_ = colonna_t_ = 0;
    }
  } else {
    for (int i = 0; i < registro.quanti; ++i) RipetiScorrimento(registro.scorrimenti[static_cast<std::size_t>(i)]);
  }
  if (pulito_ && ScartoPerCursore(schermo.CursoreRiga()) != scarto_) {
    // A short terminal follows the cursor to the rows that hold it.
    scarto_ = ScartoPerCursore(schermo.CursoreRiga());
    Cancella();
  }
  DisegnaCelle(schermo);
  if (!quadro_.empty() && cursore_visibile_t_) {
    quadro_.insert(0, "\x1b[?25l");  // no cursor running across the cells drawn
    cursore_visibile_t_ = false;
  }
  AggiornaCursore(schermo);
  quadro_.append(std::min(registro.campanelli, 8u), '\a');
  registro.Azzera();
  PreparaRipristino(schermo);
  return quadro_;
}
