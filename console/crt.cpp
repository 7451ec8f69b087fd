#include "console/crt.h"

#include <charconv>
#include <cstdlib>

#include "console/clock.h"

namespace {

// A change is shown at the next moment the user can see it (a wait, a key
// read, a tone, the end), and at the latest this long after it was made.
constexpr std::int64_t kRitardoQuadroNs = 20 * kNsAlMs;

struct Console {
  Screen schermo;
  Device* device = nullptr;
  bool a_tempo = true;      // the device shows changes within kRitardoQuadroNs
  bool cursore_da_trovare = false;
  bool in_sospeso = false;  // changes the device has not shown yet
  std::int64_t dal = 0;     // when the first of them was made
  // The last key came from a key read the program did not look for first
  // (a pause): any key waiting now is the next read's, at once.
  bool avanti = false;
  // A look at the keyboard has just found a key, which the next read takes.
  bool guardato = false;
};

Console& C() {
  static Console console;
  return console;
}

// The device is asked where its cursor stands only when that matters:
// before the first thing shown or read relative to it. A clear of the whole
// screen makes it irrelevant.
void TrovaCursore() {
  if (!C().cursore_da_trovare) return;
  C().cursore_da_trovare = false;
  C().device->TrovaCursore(C().schermo);
}

bool CursoreVisibile() {
  const FormaCursore f = C().schermo.Forma();
  return f.inizio <= f.fine && f.inizio <= 7;
}

// A moment the user can see: what changed is shown now.
void Mostra() {
  if (!C().in_sospeso) return;
  if (CursoreVisibile()) TrovaCursore();
  C().in_sospeso = false;
  C().device->Mostra(C().schermo);
}

// Whether what is drawn now will be passed before the user could see it:
// after a pause's key read, a key already waiting is the next pause's, so
// the page being drawn is typed past. Its tones still sound; only its
// frames are left out.
bool Superato() {
  if (!C().avanti) return false;
  if (C().device->TastoPronto()) return true;
  C().avanti = false;
  return false;
}

// A moment of a wait or a tone: shown unless typed past.
void MostraAlMomento() {
  if (C().in_sospeso && !Superato()) Mostra();
}

// Shows what changed if it has waited long enough.
void MostraSeInRitardo() {
  if (!C().in_sospeso || C().device->Orologio() - C().dal < kRitardoQuadroNs) return;
  if (Superato())
    C().dal = C().device->Orologio();  // another look at the keyboard in as long again
  else
    Mostra();
}

void Cambiato() {
  if (!C().in_sospeso) {
    C().in_sospeso = true;
    if (C().a_tempo) C().dal = C().device->Orologio();
    return;
  }
  if (C().a_tempo) MostraSeInRitardo();
}

void Scrivi(std::string_view testo) {
  for (const char c : testo) C().schermo.Scrivi(static_cast<std::uint8_t>(c));
}

[[noreturn]] void FineInterruzione() {
  TrovaCursore();
  Scrivi("^C\r\n");
  Cambiato();
  Termina(255);
}

// The break request is honoured before any output and any key read, as on
// the PC: "^C", a line end, exit code 255, none of the program's own ends.
void ControllaInterruzione() {
  if (C().device->Interruzione()) FineInterruzione();
}

}  // namespace

void AvviaConsole(Device& device) {
  C().schermo = Screen{};
  C().device = &device;
  C().a_tempo = device.MostraEntroUnTempo();
  C().cursore_da_trovare = true;
  C().in_sospeso = false;
  C().avanti = C().guardato = false;
  device.Avvia(C().schermo);
}

void FermaConsole() { C().device = nullptr; }

Screen& SchermoConsole() { return C().schermo; }

void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  TrovaCursore();
  C().schermo.Window(x1, y1, x2, y2);
  Cambiato();
}

void ClrScr() {
  if (C().schermo.Finestra() == Rettangolo{})
    C().cursore_da_trovare = false;
  else
    TrovaCursore();
  C().schermo.ClrScr();
  Cambiato();
}

void ClrEol() {
  TrovaCursore();
  C().schermo.ClrEol();
  Cambiato();
}

void GotoXY(std::uint8_t x, std::uint8_t y) {
  TrovaCursore();
  C().schermo.GotoXY(x, y);
  Cambiato();
}

std::uint8_t WhereX() {
  TrovaCursore();
  return C().schermo.WhereX();
}

std::uint8_t WhereY() {
  TrovaCursore();
  return C().schermo.WhereY();
}
void TextColor(std::uint8_t c) { C().schermo.TextColor(c); }
void TextBackground(std::uint8_t c) { C().schermo.TextBackground(c); }
void HighVideo() { C().schermo.HighVideo(); }
std::uint8_t TextAttr() { return C().schermo.TextAttr(); }
void SetTextAttr(std::uint8_t attr) { C().schermo.SetTextAttr(attr); }

void Write(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  Scrivi(testo);
  Cambiato();
}

void Write(char c) { Write(std::string_view(&c, 1)); }

void WriteGlifi(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  for (const char c : testo) C().schermo.ScriviGlifo(static_cast<std::uint8_t>(c));
  Cambiato();
}

void WriteLn(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  Scrivi(testo);
  Scrivi("\r\n");
  Cambiato();
}

void Sound(std::uint16_t hz) {
  if (hz <= 18) return;
  MostraAlMomento();
  C().device->Suona(hz);
}

void NoSound() {
  MostraAlMomento();
  C().device->Silenzio();
}

void Delay(std::uint16_t ms) {
  MostraAlMomento();
  C().device->Attendi(ms);
  ControllaInterruzione();  // a break typed during the wait ends it at once
}

std::uint8_t ReadKey() {
  ControllaInterruzione();
  // A key already waiting turns past what was drawn since the last frame,
  // before the user could see it: no frame for it. Only a read the program
  // did not first look for (a pause, not the help's look at the keyboard)
  // lets the user type ahead through what comes next.
  if (!C().device->TastoPronto()) Mostra();
  C().avanti = !C().guardato;
  C().guardato = false;
  const std::uint8_t code = C().device->LeggiTasto();
  if (code == 3) FineInterruzione();  // a break while waiting for the key
  return code;
}

bool KeyPressed() {
  C().avanti = false;
  Mostra();
  C().guardato = C().device->TastoInAttesa();
  return C().guardato;
}

void AltezzaCursore(std::uint16_t inizio, std::uint16_t fine) {
  C().schermo.AltezzaCursore(inizio, fine);
  Cambiato();
}

DataSistema GetDate() { return C().device->Oggi(); }

bool Elenco() { return C().device->Elenco(); }

void ElencaRighe(std::uint8_t da, std::uint8_t a, std::string_view segno) {
  if (!C().device->Elenco()) return;
  ControllaInterruzione();
  C().device->ElencaRighe(C().schermo, da, a, segno);
}

void InizioErrore() {
  // The message is written at the cursor: the device must know where.
  TrovaCursore();
  C().device->InizioErrore(C().schermo);
}

void Sorveglia() {
  // Files are read without a console too (tests, benchmarks).
  if (C().device == nullptr) return;
  if (C().device->InterruzioneDuranteLavoro()) FineInterruzione();
  // What was drawn just before the work shows while it goes on.
  if (C().a_tempo) MostraSeInRitardo();
}

void Termina(int codice) {
  Mostra();
  C().device->Termina(codice);
  std::abort();  // a device's Termina never returns
}

void ErroreRuntime(int codice, std::string_view dove) {
  // Memory may be exhausted here: nothing is allocated.
  char numero[12];
  const auto fine = std::to_chars(numero, numero + sizeof numero, codice).ptr;
  TrovaCursore();
  InizioErrore();
  Scrivi("Runtime error ");
  Scrivi(std::string_view(numero, static_cast<std::size_t>(fine - numero)));
  Scrivi(" at ");
  Scrivi(dove);
  Scrivi(".\r\n");
  Cambiato();
  Termina(codice);
}
