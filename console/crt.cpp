#include "console/crt.h"

#include <charconv>
#include <cstdlib>

namespace {

struct Console {
  Screen schermo;
  Device* device = nullptr;
};

Console& C() {
  static Console console;
  return console;
}

void Mostra() { C().device->Mostra(C().schermo); }

void Scrivi(std::string_view testo) {
  for (const char c : testo) C().schermo.Scrivi(static_cast<std::uint8_t>(c));
}

[[noreturn]] void FineInterruzione() {
  Scrivi("^C\r\n");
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
  device.Avvia(C().schermo);
}

Screen& SchermoConsole() { return C().schermo; }

void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  C().schermo.Window(x1, y1, x2, y2);
  Mostra();
}

void ClrScr() {
  C().schermo.ClrScr();
  Mostra();
}

void ClrEol() {
  C().schermo.ClrEol();
  Mostra();
}

void GotoXY(std::uint8_t x, std::uint8_t y) {
  C().schermo.GotoXY(x, y);
  Mostra();
}

std::uint8_t WhereX() { return C().schermo.WhereX(); }
std::uint8_t WhereY() { return C().schermo.WhereY(); }
void TextColor(std::uint8_t c) { C().schermo.TextColor(c); }
void TextBackground(std::uint8_t c) { C().schermo.TextBackground(c); }
void HighVideo() { C().schermo.HighVideo(); }
std::uint8_t TextAttr() { return C().schermo.TextAttr(); }
void SetTextAttr(std::uint8_t attr) { C().schermo.SetTextAttr(attr); }

void Write(std::string_view testo) {
  ControllaInterruzione();
  Scrivi(testo);
  Mostra();
}

void Write(char c) { Write(std::string_view(&c, 1)); }

void WriteLn(std::string_view testo) {
  ControllaInterruzione();
  Scrivi(testo);
  Scrivi("\r\n");
  Mostra();
}

void Sound(std::uint16_t hz) {
  if (hz <= 18) return;
  C().device->Suona(hz);
}

void NoSound() { C().device->Silenzio(); }

void Delay(std::uint16_t ms) { C().device->Attendi(ms); }

std::uint8_t ReadKey() {
  ControllaInterruzione();
  const std::uint8_t code = C().device->LeggiTasto();
  if (code == 3) FineInterruzione();  // a break while waiting for the key
  return code;
}

bool KeyPressed() { return C().device->TastoInAttesa(); }

void AltezzaCursore(std::uint16_t inizio, std::uint16_t fine) {
  C().schermo.AltezzaCursore(inizio, fine);
  Mostra();
}

DataSistema GetDate() { return C().device->Oggi(); }

void Sorveglia() {
  // Files are read without a console too (tests, benchmarks).
  if (C().device != nullptr && C().device->InterruzioneDuranteLavoro()) FineInterruzione();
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
  Scrivi("Runtime error ");
  Scrivi(std::string_view(numero, static_cast<std::size_t>(fine - numero)));
  Scrivi(" at ");
  Scrivi(dove);
  Scrivi(".\r\n");
  Termina(codice);
}
