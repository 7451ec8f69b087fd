/*
 * Draws a fixed 80 by 25 demonstration screen, and two plainer outputs, through the console's
 * cursor, colour and window calls. The sections share that console state and leave it changed, so
 * each sets its own colours before it writes. Those placed by screen coordinates run before the
 * narrow window is set, because GotoXY counts from the current window's corner; the full screen is
 * restored for the prompt.
 */
#include "testing/console_demo_draw.h"

#include <string>

#include "text/cp437.h"
#include "console/crt.h"

namespace {

// A text with a number in it. Built by appending: g++ 12 warns falsely
// (-Wrestrict) about a literal added in front of a std::string.
std::string Numerato(std::string_view prima, int numero, std::string_view dopo = {}) {
  std::string testo(prima);
  testo += std::to_string(numero);
  testo += dopo;
  return testo;
}

// A frame of box lines: corners, then the horizontal and the vertical line.
struct Bordo {
  std::string_view alto_sx, alto_dx, basso_sx, basso_dx, orizzontale, verticale;
};

// Uses the current colours and window. The horizontal run has x2 - x1 - 1 pieces: from column 1 to
// 34, 32 pieces between two corners.
void Riquadro(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, const Bordo& b) {
  std::string riga;
  for (int x = x1 + 1; x < x2; ++x) riga += b.orizzontale;
  GotoXY(x1, y1);
  Write(std::string(b.alto_sx) + riga + std::string(b.alto_dx));
  for (std::uint8_t y = static_cast<std::uint8_t>(y1 + 1); y < y2; ++y) {
    GotoXY(x1, y);
    Write(b.verticale);
    GotoXY(x2, y);
    Write(b.verticale);
  }
  GotoXY(x1, y2);
  Write(std::string(b.basso_sx) + riga + std::string(b.basso_dx));
}

void Colori() {
  static constexpr char kEsadecimali[] = "0123456789ABCDEF";
  for (std::uint8_t sfondo = 0; sfondo < 8; ++sfondo) {
    GotoXY(1, static_cast<std::uint8_t>(3 + sfondo));
    TextBackground(0);
    TextColor(7);
    Write(Numerato("sfondo ", sfondo, " "));
    // Each sample takes four cells, so with the label a row is 9 + 16 * 4 = 73 columns and does
    // not wrap.
    for (std::uint8_t primo_piano = 0; primo_piano < 16; ++primo_piano) {
      TextColor(primo_piano);
      TextBackground(sfondo);
      Write(std::string(" ") + kEsadecimali[primo_piano] + "Ab");
    }
  }
}

void Lampeggio() {
  GotoXY(1, 11);
  TextBackground(0);
  TextColor(7);
  Write("lampeggio: ");
  TextColor(14 + 16);  // above 15: blinking
  Write("giallo ");
  TextBackground(4);
  TextColor(15 + 128);
  Write("bianco su rosso");
  TextBackground(7);
  TextColor(128);
  Write(" nero ");
  TextBackground(0);
  // TextColor goes first because it replaces the foreground, blink included; HighVideo then raises
  // colour 1 to 9.
  TextColor(1);
  HighVideo();
  Write(" azzurro, non lampeggia");
}

// The whole code page, 32 codes a row; the codes that act when written
// show as blanks.
void Glifi() {
  TextBackground(0);
  TextColor(7);
  for (int riga = 0; riga < 8; ++riga) {
    std::string codici;
    for (int k = 0; k < 32; ++k) {
      // Code 65, for example, is riga 2, k 1, and lands at column 3 of screen row 15.
      const int c = riga * 32 + k;
      codici += (c == 7 || c == 8 || c == 10 || c == 13) ? ' ' : static_cast<char>(c);
    }
    GotoXY(2, static_cast<std::uint8_t>(13 + riga));
    Write(codici);
  }
  Riquadro(1, 12, 34, 21, {"┌"_437, "┐"_437, "└"_437, "┘"_437, "─"_437, "│"_437});
}

void FinestraStretta() {
  TextBackground(0);
  TextColor(14);
  Riquadro(38, 12, 79, 21, {"╔"_437, "╗"_437, "╚"_437, "╝"_437, "═"_437, "║"_437});
  GotoXY(41, 12);
  Write(" finestra stretta "_437);
  // Exactly the inside of the frame, 40 columns by 8 rows, so scrolling leaves the border alone.
  Window(39, 13, 78, 20);
  TextBackground(3);
  TextColor(0);
  ClrScr();
  for (int k = 1; k <= 9; ++k) WriteLn(Numerato("riga ", k, " della finestra stretta"));
  WriteLn("una riga più lunga della finestra, che va a capo da sola"_437);
  // The nine lines, the 56-character one wrapped onto two rows and the final line end have
  // scrolled four rows away: row 2 now holds "riga 6", cut here after nine characters, and row 8
  // is blank.
  GotoXY(10, 2);
  TextBackground(5);
  ClrEol();
  TextBackground(3);
  GotoXY(1, 8);
  Write("ultima");
}

void FinestraLarga() {
  Window(1, 22, 80, 24);
  TextBackground(2);
  TextColor(15);
  ClrScr();
  for (int k = 1; k <= 4; ++k) WriteLn(Numerato("finestra larga, riga ", k));
  Write("tre righe\r\nin una\r\nsola scrittura\r\n");
  // Ten characters from column 71 end exactly at column 80.
  GotoXY(71, 3);
  Write("fine riga!");  // its last character, in the bottom-right cell, scrolls
}

}  // namespace

void DisegnaDimostrazione() {
  Window(1, 1, 80, 25);
  TextBackground(0);
  TextColor(7);
  ClrScr();
  // Twenty-three scrolls of the whole screen in one write bring row 25 up
  // to row 2.
  GotoXY(1, 25);
  TextColor(10);
  Write("scritta sulla riga 25, salita fin qui");
  TextColor(7);
  std::string a_capo;
  for (int k = 0; k < 23; ++k) a_capo += "\r\n";
  Write(a_capo);

  GotoXY(1, 1);
  TextBackground(1);
  TextColor(15);
  // Clearing before the text paints the whole row blue, also beyond the title's end.
  ClrEol();
  Write("  Dimostrazione della console: colori, lampeggio, caratteri, finestre");
  Colori();
  Lampeggio();
  Glifi();
  FinestraStretta();
  FinestraLarga();

  // Row 25 lies below the wide window, which ends at row 24.
  Window(1, 1, 80, 25);
  GotoXY(1, 25);
  TextBackground(0);
  TextColor(15);
  ClrEol();
  Write("Premi un tasto: \a");
  AltezzaCursore(7, 7);
}

void ScriviRighe(int n) {
  for (int k = 1; k <= n; ++k) WriteLn(Numerato("Riga ", k));
}

void MostraTasti() {
  Window(1, 1, 80, 25);
  TextBackground(0);
  TextColor(7);
  ClrScr();
  Write("Tasti:");
  for (;;) {
    const std::uint8_t c = ReadKey();
    if (c == 'q') return;
    // The code goes in as a number, so "a" shows as 97.
    Write(Numerato(" ", c));
  }
}
