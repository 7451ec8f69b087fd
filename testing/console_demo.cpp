// The console on this terminal, for the eye and for the end-to-end tests.
//
//   console_demo            the demonstration screen, then a key ends it
//   console_demo righe N    N lines written where the cursor is, no screen
//   console_demo tasti      the code of every key read, until "q"
//   console_demo tono PROGRAMMA a tone of 440 Hz through the sound process
//                           of PROGRAMMA until a key, then silence

#include <cstdlib>
#include <string_view>

#include "console/crt.h"
#include "sound/sound_process.h"
#include "console/terminal_device.h"
#include "testing/console_demo_draw.h"

int main(int argc, char** argv) {
  const std::string_view modo = argc > 1 ? argv[1] : "";
  TerminalDevice terminale(modo == "tono" && argc > 2 ? ApriGeneratoreInProcesso(argv[2]) : nullptr);
  AvviaConsole(terminale);
  if (modo == "righe") {
    ScriviRighe(argc > 2 ? std::atoi(argv[2]) : 1);
  } else if (modo == "tasti") {
    MostraTasti();
  } else if (modo == "tono") {
    Write("Tono");
    Sound(440);
    ReadKey();
    NoSound();
  } else {
    DisegnaDimostrazione();
    ReadKey();
  }
  Termina(0);
}
