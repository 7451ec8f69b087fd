#include "help/typewriter.h"

#include <algorithm>

#include "console/crt.h"
#include "data/text.h"
#include "report/frame.h"

namespace {

constexpr int kLarghezzaCentratura = 80;  // whatever the window's width
constexpr std::uint8_t kEsc = 27;

// Only a-z change: accented letters and scan codes are matched as they come.
std::uint8_t TastoMaiuscolo(std::uint8_t tasto) {
  return static_cast<std::uint8_t>(Maiuscola(static_cast<char>(tasto)));
}

void SuBlocco() { GotoXY(static_cast<std::uint8_t>(WhereX() - 1), WhereY()); }

void ScriviBlocco() { Write(static_cast<char>(CarBlocco)); }

void CancellaBlocco() {
  SuBlocco();
  Write(' ');
}

// One phase of the paused block: polls the keyboard until "P" is read or
// 200 x Velocita polls have been made (always at least one). Its length is a
// count of polls, not a time, so at fast speed the block merely flickers.
// Every key read is used up; only "P" counts.
bool FaseDiPausa(std::uint16_t velocita) {
  const std::uint16_t polls = static_cast<std::uint16_t>(std::max(1, 200 * velocita));
  for (std::uint16_t n = 0; n < polls; ++n)
    if (KeyPressed() && TastoMaiuscolo(ReadKey()) == 'P') return true;
  return false;
}

// The block blinks, off for one phase and on for one, until "P"; the pause
// always ends with the block shown.
void PausaBattuta(const TipoMacchina& macchina) {
  for (;;) {
    CancellaBlocco();
    const bool fine = FaseDiPausa(macchina.Velocita);
    SuBlocco();
    ScriviBlocco();
    if (fine || FaseDiPausa(macchina.Velocita)) return;
  }
}

// At most one key per character: keys typed quickly are taken at the
// following characters, in order. A key of two codes (0, scan code) is
// therefore taken at two characters, and its scan code matched as a letter:
// Down arrow (80) acts as "P" and Delete (83) as "S".
void TastoDuranteLaBattuta(TipoMacchina& macchina) {
  if (!KeyPressed()) return;
  switch (TastoMaiuscolo(ReadKey())) {
    case kEsc:
      CancellaBlocco();
      WriteLn();
      Interrompi(macchina);
    case 'S':
      macchina.Suono = !macchina.Suono;
      break;
    case ' ':
      macchina.Velocita = macchina.Velocita == 10 ? 0 : 10;
      break;
    case 'P':
      PausaBattuta(macchina);
      break;
    default:
      break;
  }
}

}  // namespace

void ScriviRiga(TipoMacchina& macchina, std::string_view riga) {
  riga = riga.substr(0, LunghezzaMaxRiga);
  // The margin is typed like the rest: the block first runs silently across it.
  TipoRiga battuta;
  for (std::size_t i = 0; i < (kLarghezzaCentratura - riga.size()) / 2; ++i) battuta += ' ';
  battuta += riga;

  ScriviBlocco();
  Delay(static_cast<std::uint16_t>(2 * macchina.Velocita));
  for (const char c : battuta) {
    SuBlocco();
    const char coppia[] = {c, static_cast<char>(CarBlocco)};
    Write(std::string_view(coppia, 2));
    if (c != ' ') {
      if (macchina.Suono) Sound(static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) * 10 + 500));
      Delay(static_cast<std::uint16_t>(2 * macchina.Velocita));
    }
    NoSound();
    Delay(macchina.Velocita);
    TastoDuranteLaBattuta(macchina);
  }
  CancellaBlocco();
  WriteLn();
}

void Interrompi(TipoMacchina& macchina) {
  Window(1, 1, 80, 25);
  SetTextAttr(AttrCornice);
  ClrScr();
  // The abort screen reports a failure; the help before it does not.
  InizioErrore();
  WriteLn();
  WriteLn(">>> PROGRAMMA INTERROTTO! <<<");
  Write("Motivo: ");
  WriteLn(macchina.Motivo);
  // The tones keep their time when muted, and fast typing does not shorten
  // them: the reason stays readable for two seconds either way.
  if (macchina.Suono) Sound(4000);
  Delay(1000);
  if (macchina.Suono) Sound(2000);
  Delay(1000);
  NoSound();
  AltezzaCursore(6, 7);
  Termina(1);
}
