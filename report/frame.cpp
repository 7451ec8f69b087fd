#include "report/frame.h"

#include "console/crt.h"
#include "data/data_file.h"

const std::array<TipoFrase, 13> StrMese = {
    TipoFrase("  /"),      TipoFrase("Gennaio"), TipoFrase("Febbraio"), TipoFrase("Marzo"),
    TipoFrase("Aprile"),   TipoFrase("Maggio"),  TipoFrase("Giugno"),   TipoFrase("Luglio"),
    TipoFrase("Agosto"),   TipoFrase("Settembre"), TipoFrase("Ottobre"), TipoFrase("Novembre"),
    TipoFrase("Dicembre"),
};

namespace {

constexpr std::uint8_t kRigaPrompt = 25;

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

void PrintX(std::uint8_t colonna, std::string_view testo) {
  GotoXY(colonna, WhereY());
  Write(TipoFrase(testo));
}

void Schermo(TipoMese mese) {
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
  if (mese >= 1 && mese <= 12) {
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

void Pausa() {
  GotoXY(33, kRigaPrompt);
  SetTextAttr(AttrCornice);
  Write("<premi un tasto>");
  ReadKey();
  GotoXY(1, kRigaPrompt);
  ClrEol();
  ColoriPagina();
  for (std::uint8_t riga = 9; riga <= 24; ++riga) {
    GotoXY(1, riga);
    ClrEol();
  }
  GotoXY(1, 10);
}
