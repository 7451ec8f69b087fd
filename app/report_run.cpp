#include "app/report_run.h"

#include <optional>
#include <string>
#include <utility>

#include "app/options.h"

#include "app/arguments.h"
#include "app/home_file.h"
#include "app/month_argument.h"
#include "console/crt.h"
#include "data/data_file.h"
#include "data/path_lookup.h"
#include "data/person_list.h"
#include "data/reader.h"
#include "report/birthday.h"
#include "report/formats.h"
#include "report/frame.h"
#include "report/row.h"

namespace {

// The totals line, or the line for nobody, and the last pause.
void ChiudiElenco(std::int32_t n, std::int64_t tot, TipoMese mese, int giorni) {
  if (n == 0 && (mese != 0 || giorni > 0)) {
    GotoXY(1, WhereY() - 1);
    ClrEol();
    PrintX(17, "NESSUNO COMPIE GLI ANNI ");
    if (giorni > 0) {
      WriteLn(TestoGiorni(giorni, true));
    } else {
      Write("NEL MESE DI ");
      WriteLn(NomeMese(mese));
    }
  } else if (giorni > 0) {
    TotPersoneNeiGiorni(n, tot, giorni);
  } else {
    TotPersone(n, tot, mese);
  }
  FineElenco();
}

// The persons listed as data, in the list's order: tab-separated lines
// after a line naming the fields, or a calendar; nothing at all for nobody
// (a daily job then mails only when someone is due).
void ScriviDati(const Lista& lista, Formato formato, const DataSistema& oggi, bool prossimo) {
  if (formato == Formato::kIcs) {
    CalendarioIcs calendario(oggi);
    for (ElemPtr e = lista.primo; e != nullptr; e = e->Pun) calendario.Aggiungi(e->Nome(), e->Cognome(), e->DataNas);
    ScriviTestoSemplice(calendario.Testo());
    return;
  }
  if (lista.primo == nullptr) return;
  std::string testo(IntestazioneTsv);
  for (ElemPtr e = lista.primo; e != nullptr; e = e->Pun) {
    AccodaRigaTsv(testo, e->Nome(), e->Cognome(), e->DataNas, oggi, prossimo);
    if (testo.size() >= 1 << 16) {
      ScriviTestoSemplice(testo);
      testo.clear();
    }
  }
  ScriviTestoSemplice(testo);
}

}  // namespace

TipoMese SceltaMese() { return SceltaMese(GetDate()); }

TipoMese SceltaMese(const DataSistema& oggi) {
  std::optional<TipoMese> mese;
  if (ParamCount() == 2) {
    // The start-up check has already required a month here.
    mese = MeseDaArgomento(ParamStr(2));
  } else if (ParamCount() == 1 && ParamStr(1).size() <= kLunghezzaMaxMese) {
    mese = MeseDaArgomento(ParamStr(1));
  }
  if (!mese) return oggi.mese;
  return *mese;
}

FileDaLeggere SceltaFile() {
  if (ParamCount() >= 1 && ParamStr(1).size() > kLunghezzaMaxMese) {
    // Opened by the bytes typed, a name of more than 40 characters whole. On
    // a file system that tells case apart, the file it means may be stored
    // under the name as typed or under another mix of cases.
    const std::string_view come_scritto = ParamStr(1);
    return {FileDaAprire(come_scritto), std::string(come_scritto), true};
  }
  // A path the program chose is named as it is: a-z upper-cased it would
  // name another file.
  if (std::optional<FileDiCasa> file = FileSenzaArgomento())
    return {std::move(file->percorso), std::move(file->mostrato), false};
  return {FileDaAprire(NomeFileDefault), std::string(NomeFileDefault), true};
}

void ApreFileDati() {
  const FileDaLeggere file = SceltaFile();
  // The screen and the messages show the name decoded like the file's text,
  // its first 40 characters.
  AssegnaLetto(NomeFile, file.nome);
  if (file.maiuscolo)
    for (char& c : NomeFile) c = Maiuscola(c);
  FileDati.Apri(file.percorso);
  const int stato = FileDati.Stato();
  if (stato != 0) ErroreFileDati(stato, " durante l'apertura del file ");
}

void StampaElencoMese() {
  const Opzioni& opzioni = OpzioniProgramma();
  // Today is taken once, as the report starts: a list that passes midnight
  // keeps one day for its month, its rows that blink and sound, their ages
  // and its totals.
  const DataSistema oggi = GetDate();
  // The days ahead take the place of a month: every record is looked at.
  const int giorni = opzioni.giorni;
  const TipoMese mese = giorni > 0 ? 0 : SceltaMese(oggi);
  ApreFileDati();
  Lista lista;
  InizializzaLista(lista);
  // The data forms draw nothing: the persons go out as text at the end.
  const bool dati = opzioni.formato != Formato::kSchermo;
  if (!dati) Schermo(mese, giorni);
  std::optional<GiorniAlCompleanno> giorni_al_compleanno;
  if (giorni > 0) giorni_al_compleanno.emplace(oggi);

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
    // their names are copied (with the days ahead, every record's).
    PrelevaPersona(p, trovata, mese);
    if (!trovata) continue;
    ++tot;
    if (giorni > 0) {
      // In the order of the days to the birthday, the same day in file order.
      const int al_compleanno = (*giorni_al_compleanno)(p.DataNas);
      if (al_compleanno >= 0 && al_compleanno < giorni) InsOrdinatoLista(lista, p, al_compleanno);
    } else if (p.DataNas.Mese == mese || mese == 0) {
      InsOrdinatoLista(lista, p);
    }
  }

  if (dati) {
    ScriviDati(lista, opzioni.formato, oggi, giorni > 0);
    SetTextAttr(AttrCornice);
    ClrScr();
    AltezzaCursore(6, 7);
    RimuoviLista(lista);
    return;
  }

  DescriviCampi();
  // Esc or q at a pause ends the report there, as its last page would.
  bool fino_in_fondo = true;
  for (ElemPtr e = lista.primo; e != nullptr; e = e->Pun) {
    // The elements lie in the order the file gave them, not in the list's:
    // the next one is fetched while this row is written.
    __builtin_prefetch(e->Pun);
    if (giorni > 0) {
      // The row's birthday is the next one: today's rows lead the list.
      StampaPersona(e->Nome(), e->Cognome(), e->DataNas, e->chiave == 0, opzioni.eta ? ProssimoCompleanno(e->DataNas, oggi)->anno : 0);
    } else {
      StampaPersona(e->Nome(), e->Cognome(), e->DataNas, NatoOggi(e->DataNas, oggi), opzioni.eta ? oggi.anno : 0);
    }
    if (WhereY() == 24 && !PaginaPiena()) {
      fino_in_fondo = false;
      break;
    }
  }
  if (fino_in_fondo) ChiudiElenco(NumElemLista(lista), tot, mese, giorni);

  SetTextAttr(AttrCornice);
  ClrScr();
  AltezzaCursore(6, 7);
  RimuoviLista(lista);
}
