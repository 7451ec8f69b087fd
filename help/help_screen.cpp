/*
 * Holds the help text as a table of rows and plays it on the console when a run cannot start.
 * QuitProgram draws the report's frame and the key line, opens a window between them, types the
 * table into it row by row, scrolls the window on and ends in the abort screen. A single
 * TipoMacchina goes through all of these steps, so a key that turns off sound or waiting while a
 * row is typed still counts in the closing scroll. QuitSenzaAiuto goes straight to the abort
 * screen.
 */
#include "help/help_screen.h"

#include "text/cp437.h"
#include "console/crt.h"
#include "help/typewriter.h"
#include "report/frame.h"

namespace {

// Relies on the default tipo, kVuota; both texts stay empty.
constexpr RigaAiuto Vuota() { return {}; }
constexpr RigaAiuto Battuta(std::string_view testo) { return {RigaAiuto::kBattuta, testo, {}}; }
// The version goes in with no blanks of its own, so both halves must bring the spacing they need.
// The views only point at the literals, which live as long as the program.
constexpr RigaAiuto ConVersione(std::string_view prima, std::string_view dopo) {
  return {RigaAiuto::kConVersione, prima, dopo};
}

constexpr std::uint16_t kAttesaFinale = 1000;  // ms before the closing scroll
constexpr int kScorrimentiFinali = 25;         // 19 empty the window; 6 more tick
// In hertz; it sounds during the first half of each closing tick.
constexpr std::uint16_t kTonoScorrimento = 200;

}  // namespace

// The suffix turns the text into code page 437, where "à" is the single byte 0x85, so size() is
// also the width in columns: 76 here. Written from column 3 it ends at column 78, short of the
// screen's edge.
constinit const std::string_view RigaTasti =
    "Tasti: [Esc]=Termina, [S]=Suono[S/N], [spazio]=Velocità[S/N], [P]=Pausa[S/N]"_437;

// The banner is exactly 32 columns wide, so that the line under it, two
// wider, reaches one column past it on either side.
constinit const std::array<RigaAiuto, RigheAiuto> TestoAiuto = {
    Battuta("┌── ┌── ┌── ─┬─ ─┬─ │ │ ┌─┐  │ │"_437),  // 1
    Battuta("├─  ├─  └─┐  │   │  │ │ ├─┤  └─┤"_437),  // 2
    Battuta("│   └── ──┘  │  ─┴─ └┬┘ │ │    │"_437),  // 3
    Battuta("└────────────────────────────────┘"_437),  // 4
    Vuota(),  // 5
    Battuta("Elenco dei festivanti del mese, letto da un file di testo dell'utente"_437),  // 6
    Vuota(),  // 7
    Battuta("Programma libero, senza alcuna garanzia: non scrive nulla sul disco"_437),  // 8
    Vuota(),  // 9
    Battuta("Questo programma apre un file di tipo TESTO creato in precedenza dall'utente"_437),  // 10
    Battuta("tramite un  editor di testi (in ASCII)."_437),  // 11
    Battuta("Il file deve contenere i seguenti dati (in ordine) IN UNA SOLA RIGA:"_437),  // 12
    Vuota(),  // 13
    Battuta("<NOME>\".\" [spazi] <COGNOME>\".\" [spazi] <DATA_NASCITA>\".\""_437),  // 14
    Vuota(),  // 15
    Battuta("oppure:  \";\" <NOTA>"_437),  // 16
    Vuota(),  // 17
    Battuta("<NOME> e <COGNOME> sono nome e cognome di una persona"_437),  // 18
    Battuta("<DATA> è la data di nascita in  numeri di 2 cifre separati da un car. (\"/\")"_437),  // 19
    Battuta("N.B: I vari campi devono essere separati tra di loro tramite un punto \".\" e"_437),  // 20
    Battuta("     dopo di esso vengono  trascurati tutti gli  SPAZI  fino all'inizio del"_437),  // 21
    Battuta("     campo successivo.         (Es:  \"Tebro. Morvalesi.   01/04/1972.\")    "_437),  // 22
    Battuta("In una riga possono starci SOLO i dati di UNA SOLA PERSONA. (campo)"_437),  // 23
    Battuta("Per inserire  NOTE  all'interno di un file  festivanti, basta  immettere un"_437),  // 24
    Battuta("carattere \";\" (punto e virgola) come primo  carattere della riga,"_437),  // 25
    Battuta("eventualmente preceduto da spazi, ma non da altri caratteri."_437),  // 26
    Battuta("Il nome del file da  usare può  essere passato  come parametro al programma"_437),  // 27
    Battuta("dopo il nome programma, se non specificato si usa il file \"Default.Fst\""_437),  // 28
    Vuota(),  // 29
    ConVersione("SINTASSI Di Lancio Del Programma:    FESTIVAN"_437,
                "  <NomeFile>  <NumeroMese>    "_437),  // 30
    Battuta("    Dove:  <NomeFile> è il  nome  del  file di  testo  che  contiene i dati."_437),  // 31
    Battuta("                      (Se omesso viene utilizzato DEFAULT.FST (corrente dir)"_437),  // 32
    Battuta("                      (Si può inserire un percorso completo davanti al nome)"_437),  // 33
    Battuta("         <NumeroMese> è il numero  del mese  di  cui  cercare i  festivanti."_437),  // 34
    Battuta("                      (Se omesso  viene preso  il mese  della data  del DOS)"_437),  // 35
    Battuta("                      (Deve essere tra 0 e 12:  1-12=Mesi; 0=Elenco Persone)"_437),  // 36
    Vuota(),  // 37
    ConVersione("Esempi di lancio:  Festiva"_437,
                "              -> \"Default.fst\" + mese DOS       "_437),  // 38
    ConVersione("                   Festiva"_437,
                " tebro.fst    -> \"tebro.fst\"   + mese DOS       "_437),  // 39
    ConVersione("                   Festiva"_437,
                " 4            -> \"Default.fst\" + mese 4 (aprile)"_437),  // 40
    ConVersione("                   Festiva"_437,
                " tebro.fst 4  -> \"tebro.fst\"   + mese 4 (aprile)"_437),  // 41
    ConVersione("                   Festiva"_437,
                " tebro.fst 0  -> \"tebro.fst\"   + elenco totale. "_437),  // 42
    Vuota(),  // 43
    Vuota(),  // 44
    Battuta("Aggiunte rispetto le versioni precedenti del programma:"_437),  // 45
    Battuta("1) La visualizzazione dei nomi avviene in modo ordinato crescente"_437),  // 46
    Battuta("in base al giorno e al mese della data. Il giorno è il valore meno"_437),  // 47
    Battuta("significativo mentre il mese è quello più significativo."_437),  // 48
    Battuta("2) Se nel file .FST si introducono date con "_437),  // 49
    Battuta("giorno = \"00\" o mese = \"00\" o anno = \"0000\", i relativi"_437),  // 50
    Battuta("valori non saranno stampati."_437),  // 51
    Battuta("3) Il programma si auto-accorge se l'ambiente è corretto."_437),  // 52
    Battuta("(ossia controlla i parametri sulla linea i comando, l'esattezza"_437),  // 53
    Battuta("del suo nome, l'esistenza dell'eventuale file ecc...)"_437),  // 54
    Battuta("Se una sola condizione è errata appare la schermata attualmente in stampa!"_437),  // 55
    Vuota(),  // 56
    Battuta(">>> Ulteriori Informazioni Nel File \"FESTIVA4.DOC\" <<<"_437),  // 57
};

// Row 30, for example, joins "FESTIVAN", the version "4" and "  <NomeFile>" into "FESTIVAN4
// <NomeFile>". The 4 in row 57 is plain text and does not follow FestivaVer.
TipoRiga TestoDellaRiga(const RigaAiuto& riga) {
  TipoRiga testo = riga.testo;
  if (riga.tipo == RigaAiuto::kConVersione) {
    testo += FestivaVer;
    testo += riga.seguito;
  }
  return testo;
}

// Starts from a fresh TipoMacchina that carries just the reason. Interrompi must not return, since
// this function is declared noreturn.
void QuitSenzaAiuto(const TipoRiga& motivo) {
  TipoMacchina macchina;
  macchina.Motivo = motivo;
  Interrompi(macchina);
}

void QuitProgram(const TipoRiga& motivo) {
  TipoMacchina macchina;
  macchina.Motivo = motivo;

  // The frame and the key line have to be drawn before Window is called: from then on GotoXY
  // counts from the window's corner, and row 25 would be out of reach.
  Schermo(0);
  SetTextAttr(AttrCornice);
  GotoXY(3, 25);
  Write(RigaTasti);
  // The window covers the frame's headings for the list (rows 6 to 8); the
  // top five rows and the key line stay as they are for the whole help.
  Window(1, 6, 80, 24);
  // Colours come before ClrScr because it fills the window with the current attribute, 0x70 here.
  TextColor(0);
  TextBackground(15);
  ClrScr();
  // Every line ends on the window's bottom row, so the text rises from the
  // bottom one row per line.
  GotoXY(1, 19);
  // ScriviRiga ends its own row, so only blank rows need a WriteLn. It also reads the keys, and
  // Esc there ends the process in the middle of the loop. Blank rows read none: a key pressed
  // after row 4 is taken at the first column of row 6.
  for (const RigaAiuto& riga : TestoAiuto) {
    if (riga.tipo == RigaAiuto::kVuota)
      WriteLn();
    else
      ScriviRiga(macchina, TestoDellaRiga(riga));
  }

  // No key is read from here on, so Esc can no longer cut the ending short.
  Delay(kAttesaFinale);
  // The cursor is already on the bottom row, so each WriteLn scrolls the window by one. At normal
  // speed Velocita is 10: 20 ms with the tone and 20 ms without make 40 ms a tick, 1000 ms for all
  // 25. After the space bar both waits are 0 and the scroll runs through at once.
  for (int i = 0; i < kScorrimentiFinali; ++i) {
    WriteLn();
    if (macchina.Suono) Sound(kTonoScorrimento);
    Delay(static_cast<std::uint16_t>(2 * macchina.Velocita));
    NoSound();
    Delay(static_cast<std::uint16_t>(2 * macchina.Velocita));
  }
  // Gets the same macchina, so a help silenced with S has a silent abort screen too.
  Interrompi(macchina);
}
