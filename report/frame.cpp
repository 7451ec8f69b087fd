#include "report/frame.h"

#include <string>

#include "console/crt.h"
#include "data/data_file.h"

namespace {

constexpr std::uint8_t kRigaPrompt = 25;
constexpr std::uint8_t kTastoEsc = 27;

// In a listing, the first row of the screen not yet written out: the frame
// and the headings go once, then each page's rows.
std::uint8_t prima_da_elencare = 1;

void ColoriPagina() {
  TextColor(0);
  TextBackground(15);
}

// The name comes from the command line: whatever codes it holds show as
// glyphs, never moving the frame's lines.
void ScriviNomeFile() {
  WriteGlifi(NomeFile);
  WriteLn();
}

}  // namespace

void Schermo(TipoMese mese, int giorni) {
  prima_da_elencare = 1;
  ColoriPagina();
  ClrScr();
  SetTextAttr(AttrCornice);
  for (int riga = 1; riga <= 8; ++riga) {
    ClrEol();
    WriteLn();
  }
  GotoXY(1, kRigaPrompt);
  ClrEol();

  GotoXY(1, 2);
  TipoFrase titolo("F  E  S  T  I  V  A  N  T  I   ");
  titolo += FestivaVer;
  PrintX(25, titolo);
  WriteLn();
  WriteLn();
  // Not PrintX: the credit line may be longer than a TipoFrase.
  GotoXY(3, WhereY());
  Write(RigaCrediti);
  WriteLn();
  WriteLn();

  // Every line below goes on from wherever the previous one ended: a file
  // name long enough to reach column 80 wraps and pushes the rest one row
  // down, headings included.
  if (giorni > 0) {
    Write("                Elenco delle persone nel file ");
    ScriviNomeFile();
    Write("                che compiono gli anni ");
    WriteLn(TestoGiorni(giorni));
  } else if (mese >= 1 && mese <= 12) {
    Write("                Elenco delle persone nel file ");
    ScriviNomeFile();
    Write("                             nate nel mese di ");
    WriteLn(StrMese[mese]);
  } else {
    Write("                Elenco di tutte le persone nel file ");
    ScriviNomeFile();
    WriteLn();
  }
  WriteLn();
  // Row 9 is only passed over: it keeps the page colour of the clear.
  ColoriPagina();
  WriteLn();
}

void DescriviCampi() {
  PrintX(ColonnaBase, "NOME");
  PrintX(ColonnaBase + 20, "COGNOME");
  PrintX(ColonnaBase + 43, "DATA NASCITA");
  WriteLn();
}

bool Pausa() {
  GotoXY(33, kRigaPrompt);
  SetTextAttr(AttrCornice);
  Write("<premi un tasto>");
  // A key without a code of its own (an arrow, PgDn, Home, Ins, F1-F12)
  // arrives as 0 and its scan code: one key, one page, so its second code
  // is taken with it, and a scan code is never read as a quit key.
  const std::uint8_t tasto = ReadKey();
  if (tasto == 0)
    ReadKey();
  else if (tasto == kTastoEsc || tasto == 'q' || tasto == 'Q')
    return false;
  GotoXY(1, kRigaPrompt);
  ClrEol();
  SvuotaPagina();
  return true;
}

void SvuotaPagina() {
  ColoriPagina();
  for (std::uint8_t riga = 9; riga <= 24; ++riga) {
    GotoXY(1, riga);
    ClrEol();
  }
  GotoXY(1, 10);
}

namespace {

// A listing's rows from the first not yet written to the one above the
// cursor, written out as text; a row that blinks, which text cannot show,
// ends with SegnoOggi.
void ElencaFinoAlCursore() {
  const std::uint8_t fino = static_cast<std::uint8_t>(WhereY() - 1);
  // One buffer for the whole run: a listing has a page per 13 persons.
  static std::string righe;
  righe.clear();
  for (std::uint8_t y = prima_da_elencare; y <= fino; ++y) {
    AccodaRigaSchermo(y, righe);
    if (RigaLampeggia(y)) {
      righe.pop_back();  // the mark goes after the row's last character
      righe += SegnoOggi;
      righe += '\n';
    }
  }
  ScriviTestoSemplice(righe);
  prima_da_elencare = static_cast<std::uint8_t>(fino + 1);
}

}  // namespace

bool PaginaPiena() {
  if (!UscitaTesto()) {
    if (!Pausa()) return false;
    DescriviCampi();
    return true;
  }
  ElencaFinoAlCursore();
  // Nobody turns this page: its rows are out, and the next ones follow
  // them without headings.
  SvuotaPagina();
  prima_da_elencare = WhereY();
  return true;
}

void FineElenco() {
  if (UscitaTesto())
    ElencaFinoAlCursore();
  else
    Pausa();
}
