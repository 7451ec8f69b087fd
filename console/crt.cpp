#include "console/crt.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "console/clock.h"
#include "console/plain_device.h"
#include "sound/tone.h"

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
  // When the last frame was shown (for a device that shows changes in time).
  std::int64_t ultimo_quadro = 0;
};

Console& LaConsole() {
  static Console console;
  return console;
}

// The device is asked where its cursor stands only when that matters:
// before the first thing shown or read relative to it. A clear of the whole
// screen makes it irrelevant.
void TrovaCursore() {
  if (!LaConsole().cursore_da_trovare) return;
  LaConsole().cursore_da_trovare = false;
  LaConsole().device->TrovaCursore(LaConsole().schermo);
}

// A moment the user can see: what changed is shown now.
void Mostra() {
  if (!LaConsole().in_sospeso) return;
  if (LaConsole().schermo.Forma().Visibile()) TrovaCursore();
  LaConsole().in_sospeso = false;
  if (LaConsole().a_tempo) LaConsole().ultimo_quadro = LaConsole().device->Orologio();
  LaConsole().device->Mostra(LaConsole().schermo);
}

// Whether what is drawn now will be passed before the user could see it:
// after a pause's key read, a key already waiting is the next pause's, so
// the page being drawn is typed past. Its tones still sound; only its
// frames are left out.
bool Superato() {
  if (!LaConsole().avanti) return false;
  if (LaConsole().device->TastoPronto()) return true;
  LaConsole().avanti = false;
  return false;
}

// A moment of a wait or a tone: shown unless typed past.
void MostraAlMomento() {
  if (LaConsole().in_sospeso && !Superato()) Mostra();
}

// Shows what changed if it has waited long enough.
void MostraSeInRitardo() {
  if (!LaConsole().in_sospeso || LaConsole().device->Orologio() - LaConsole().dal < kRitardoQuadroNs) return;
  if (Superato())
    LaConsole().dal = LaConsole().device->Orologio();  // another look at the keyboard in as long again
  else
    Mostra();
}

void Cambiato() {
  if (!LaConsole().in_sospeso) {
    LaConsole().in_sospeso = true;
    if (LaConsole().a_tempo) LaConsole().dal = LaConsole().device->Orologio();
    return;
  }
  if (LaConsole().a_tempo) MostraSeInRitardo();
}

void ScriviTesto(std::string_view testo) { LaConsole().schermo.ScriviTesto(testo); }

[[noreturn]] void FineInterruzione() {
  TrovaCursore();
  ScriviTesto("^C\r\n");
  Cambiato();
  Termina(255);
}

// The break request is honoured before any output and any key read, as on
// the PC: "^C", a line end, exit code 255, none of the program's own ends.
void ControllaInterruzione() {
  if (LaConsole().device->Interruzione()) FineInterruzione();
}

}  // namespace

void AvviaConsole(Device& device) {
  LaConsole().schermo = Screen{};
  LaConsole().device = &device;
  LaConsole().a_tempo = device.MostraEntroUnTempo();
  LaConsole().cursore_da_trovare = true;
  LaConsole().in_sospeso = false;
  LaConsole().avanti = LaConsole().guardato = false;
  LaConsole().ultimo_quadro = std::numeric_limits<std::int64_t>::min() / 2;  // long ago
  device.Avvia(LaConsole().schermo);
}

void FermaConsole() {
  LaConsole().device = nullptr;
  LaConsole().schermo.Osserva(nullptr);  // the device watched it
}

Screen& SchermoConsole() { return LaConsole().schermo; }

void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  TrovaCursore();
  LaConsole().schermo.Window(x1, y1, x2, y2);
  Cambiato();
}

void ClrScr() {
  if (LaConsole().schermo.Finestra() == Rettangolo{})
    LaConsole().cursore_da_trovare = false;
  else
    TrovaCursore();
  LaConsole().schermo.ClrScr();
  Cambiato();
}

void ClrEol() {
  TrovaCursore();
  LaConsole().schermo.ClrEol();
  Cambiato();
}

void GotoXY(std::uint8_t x, std::uint8_t y) {
  TrovaCursore();
  LaConsole().schermo.GotoXY(x, y);
  Cambiato();
}

std::uint8_t WhereX() {
  TrovaCursore();
  return LaConsole().schermo.WhereX();
}

std::uint8_t WhereY() {
  TrovaCursore();
  return LaConsole().schermo.WhereY();
}
void TextColor(std::uint8_t c) { LaConsole().schermo.TextColor(c); }
void TextBackground(std::uint8_t c) { LaConsole().schermo.TextBackground(c); }
void HighVideo() { LaConsole().schermo.HighVideo(); }
std::uint8_t TextAttr() { return LaConsole().schermo.TextAttr(); }
void SetTextAttr(std::uint8_t attr) { LaConsole().schermo.SetTextAttr(attr); }

void Write(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  ScriviTesto(testo);
  Cambiato();
}

void Write(char c) { Write(std::string_view(&c, 1)); }

void WriteGlifi(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  // A printable ASCII byte is a character of its own unless marks follow
  // it (never ASCII): such runs are written as they are, and the rest
  // character by character, cut before an ASCII byte, where no character
  // goes on.
  const auto ascii = [](char c) { return c >= 0x20 && c < 0x7F; };
  std::size_t i = 0;
  while (i < testo.size()) {
    std::size_t j = i;
    while (j < testo.size() && ascii(testo[j])) ++j;
    if (j < testo.size() && j > i && static_cast<unsigned char>(testo[j]) >= 0x80) --j;
    LaConsole().schermo.ScriviGlifi(testo.substr(i, j - i));
    if (j == testo.size()) break;
    std::size_t k = j + 1;
    while (k < testo.size() && static_cast<unsigned char>(testo[k]) >= 0x80) ++k;
    unicode::PerGrafema(testo.substr(j, k - j),
                        [](const unicode::Grafema& g) { LaConsole().schermo.ScriviGrafema(g); });
    i = k;
  }
  Cambiato();
}

void WriteLn(std::string_view testo) {
  ControllaInterruzione();
  TrovaCursore();
  ScriviTesto(testo);
  ScriviTesto("\r\n");
  Cambiato();
}

void Sound(std::uint16_t hz) {
  if (!Udibile(hz)) return;
  MostraAlMomento();
  LaConsole().device->Suona(hz);
}

void NoSound() {
  MostraAlMomento();
  LaConsole().device->Silenzio();
}

void Delay(std::uint16_t ms) {
  MostraAlMomento();
  LaConsole().device->Attendi(ms);
  ControllaInterruzione();  // a break typed during the wait ends it at once
}

std::uint8_t ReadKey() {
  ControllaInterruzione();
  // A key already waiting turns past what was drawn since the last frame,
  // before the user could see it: no frame for it. Only a read the program
  // did not first look for (a pause, not the help's look at the keyboard)
  // lets the user type ahead through what comes next.
  if (!LaConsole().device->TastoPronto()) Mostra();
  LaConsole().avanti = !LaConsole().guardato;
  LaConsole().guardato = false;
  const std::uint8_t code = LaConsole().device->LeggiTasto();
  if (code == 3) FineInterruzione();  // a break while waiting for the key
  return code;
}

bool KeyPressed() {
  LaConsole().avanti = false;
  // A look at the keyboard is a moment the user can see, but no more often
  // than a frame every kRitardoQuadroNs: polls in a row that change the
  // screen each time (a pause's block at fast speed, a phase a poll long)
  // would otherwise send thousands of frames a second and never let the
  // clock sleep. What they leave shows at the next frame.
  if (!LaConsole().a_tempo || LaConsole().device->Orologio() - LaConsole().ultimo_quadro >= kRitardoQuadroNs)
    Mostra();
  LaConsole().guardato = LaConsole().device->TastoInAttesa();
  return LaConsole().guardato;
}

void AltezzaCursore(std::uint16_t inizio, std::uint16_t fine) {
  LaConsole().schermo.AltezzaCursore(inizio, fine);
  Cambiato();
}

DataSistema GetDate() { return LaConsole().device->Oggi(); }

bool UscitaTesto() { return LaConsole().device->Testuale(); }

void ScriviTestoSemplice(std::string_view testo) {
  if (!LaConsole().device->Testuale()) return;
  ControllaInterruzione();
  LaConsole().device->ScriviTesto(testo);
}

void AccodaRigaSchermo(std::uint8_t y, std::string& testo) { AccodaRiga(&LaConsole().schermo.At(1, y), testo); }

bool RigaLampeggia(std::uint8_t y) {
  const Cella* celle = &LaConsole().schermo.At(1, y);
  std::uint8_t attr = 0;
  for (int x = 0; x < Screen::kColonne; ++x) attr |= celle[x].attr;
  return (attr & 128) != 0;
}

void InizioErrore() {
  // The message is written at the cursor: the device must know where.
  TrovaCursore();
  LaConsole().device->FlussoErrori(LaConsole().schermo);
}

void Sorveglia() {
  // Files are read without a console too (tests, benchmarks).
  if (LaConsole().device == nullptr) return;
  if (LaConsole().device->InterruzioneDuranteLavoro()) FineInterruzione();
  // What was drawn just before the work shows while it goes on.
  if (LaConsole().a_tempo) MostraSeInRitardo();
}

void Termina(int codice) {
  Mostra();
  LaConsole().device->Termina(codice);
  std::abort();  // a device's Termina never returns
}

void ErroreRuntime(int codice, std::string_view dove) {
  // Memory may be exhausted here: nothing is allocated.
  char numero[12];
  const auto fine = std::to_chars(numero, numero + sizeof numero, codice).ptr;
  TrovaCursore();
  InizioErrore();
  ScriviTesto("Runtime error ");
  ScriviTesto(std::string_view(numero, static_cast<std::size_t>(fine - numero)));
  ScriviTesto(" at ");
  ScriviTesto(dove);
  ScriviTesto(".\r\n");
  Cambiato();
  Termina(codice);
}
