#include <unistd.h>

#include "app/arguments.h"
#include "app/report_run.h"
#include "app/startup.h"
#include "console/crt.h"
#include "console/plain_device.h"
#include "console/restore.h"
#include "console/terminal_device.h"
#include "console/tone.h"

namespace {

[[noreturn]] void Esegui(Device& device) {
  AvviaConsole(device);
  ControlloAmbiente();
  StampaElencoMese();
  Termina(0);
}

}  // namespace

int main(int argc, char** argv) {
  // On a terminal Ctrl-C is the program's break from the first instruction,
  // before raw mode keeps it from becoming SIGINT.
  if (isatty(STDOUT_FILENO) == 1) AttendiInterruzionePrecoce();
  // Before anything is opened: no file may become the keyboard or the screen.
  ApriDescrittoriStandard();
  ImpostaArgomenti(argc, argv);
  // Output to a pipe or a file: the screens as plain text, and the terminal
  // (if there is one on standard input) left alone.
  if (isatty(STDOUT_FILENO) != 1) {
    PlainDevice testo;
    Esegui(testo);
  }
  TerminalDevice terminale(ApriGeneratoreAudio());
  Esegui(terminale);
}
