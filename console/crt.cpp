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
  bool cursore_da_trovare = false;
  bool in_sospeso = false;  // changes the device has not shown yet
  std::int64_t dal = 0;     // when the first of them was made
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

// Shows what changed if it has waited long enough.
void MostraSeInRitardo() {
  if (C().in_sospeso && OrologioAdesso() - C().dal >= kRitardoQuadroNs) Mostra();
}

void Cambiato() {
  if (!C().in_sospeso) {
    C().in_sospeso = true;
    C().dal = OrologioAdesso();
    return;
  }
  MostraSeInRitardo();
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
  C().cursore_da_trovare = true;
  C().in_sospeso = false;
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
  for (const char c : testo) C().schermo.ScriviGlifo(static_cast<std::uint8_t>(c));
  Mostra();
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
  Mostra();
  C().device->Suona(hz);
}

void NoSound() {
  Mostra();
  C().device->Silenzio();
}

void Delay(std::uint16_t ms) {
  Mostra();
  C().device->Attendi(ms);
  ControllaInterruzione();  // a break typed during the wait ends it at once
}

std::uint8_t ReadKey() {
  ControllaInterruzione();
  Mostra();
  const std::uint8_t code = C().device->LeggiTasto();
  if (code == 3) FineInterruzione();  // a break while waiting for the key
  return code;
}

bool KeyPressed() {
  Mostra();
  return C().device->TastoInAttesa();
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
  MostraSeInRitardo();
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
