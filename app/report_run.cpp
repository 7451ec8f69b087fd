#include "app/report_run.h"

#include <optional>
#include <string>

#include "app/arguments.h"
#include "app/month_argument.h"
#include "console/crt.h"
#include "data/data_file.h"
#include "data/path_lookup.h"
#include "data/person_list.h"
#include "data/reader.h"
#include "data/utf8_decoder.h"
#include "report/frame.h"
#include "report/row.h"

namespace {

const TipoFrase NomeFileDefault("DEFAULT.FST");

// An argument of one or two characters is a month (or nothing); from three
// characters on it is a file name.
constexpr std::size_t kLunghezzaMaxMese = 2;

}  // namespace

TipoMese SceltaMese() {
  std::optional<TipoMese> mese;
  if (ParamCount() == 2) {
    // The start-up check has already required a month here.
    mese = MeseDaArgomento(ParamStr(2));
  } else if (ParamCount() == 1 && ParamStr(1).size() <= kLunghezzaMaxMese) {
    mese = MeseDaArgomento(ParamStr(1));
  }
  if (!mese) return GetDate().mese;
  return *mese;
}

void ApreFileDati() {
  std::string_view come_scritto = NomeFileDefault;
  if (ParamCount() >= 1 && ParamStr(1).size() > kLunghezzaMaxMese) come_scritto = ParamStr(1);
  // The file is opened by the bytes typed, a name of more than 40
  // characters whole; the screen and the messages show the name decoded
  // like the file's text, a-z upper-cased, its first 40 characters. On a
  // file system that tells case apart, the file it means may be stored under
  // the name as typed or under another mix of cases.
  NomeFile.Svuota();
  AggiungiDecodificato(NomeFile, come_scritto);
  for (char& c : NomeFile) c = Maiuscola(c);
  FileDati.Apri(FileDaAprire(come_scritto));
  const int stato = FileDati.Stato();
  if (stato != 0) ErroreFileDati(stato, " durante l'apertura del file ");
}

void StampaElencoMese() {
  const TipoMese mese = SceltaMese();
  ApreFileDati();
  Lista lista;
  InizializzaLista(lista);
  Schermo(mese);

  // Back to the first line. The status is left alone: the file is still
  // open, and one that cannot be rewound (a pipe) has not been read yet.
  FileDati.Riapri();
  // Wider than the persons it counts: a file of billions of empty lines
  // must not wrap the count round.
  std::int64_t tot = 0;
  TipoPersona p;
  bool trovata = false;
  while (!FineDati()) {
    // Every record is counted; only those of the month are kept, so only
    // their names are copied.
    PrelevaPersona(p, trovata, mese);
    if (trovata) {
      ++tot;
      if (p.DataNas.Mese == mese || mese == 0) InsOrdinatoLista(lista, p);
    }
  }

  DescriviCampi();
  for (ElemPtr e = lista.primo; e != nullptr; e = e->Pun) {
    StampaPersona(e->Inf());
    if (WhereY() == 24) {
      Pausa();
      DescriviCampi();
    }
  }

  const std::int32_t n = NumElemLista(lista);
  if (n == 0 && mese != 0) {
    GotoXY(1, WhereY() - 1);
    ClrEol();
    PrintX(17, "NESSUNO COMPIE GLI ANNI NEL ");
    Write("MESE DI ");
    WriteLn(NomeMese(mese));
  } else {
    TotPersone(n, tot, mese);
  }
  Pausa();

  SetTextAttr(AttrCornice);
  ClrScr();
  AltezzaCursore(6, 7);
  RimuoviLista(lista);
}
