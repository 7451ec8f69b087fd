#include "app/arguments.h"
#include "app/report_run.h"
#include "app/startup.h"
#include "console/crt.h"
#include "console/restore.h"
#include "console/terminal_device.h"
#include "console/tone.h"

int main(int argc, char** argv) {
  ApriDescrittoriStandard();
  ImpostaArgomenti(argc, argv);
  TerminalDevice terminale(ApriGeneratoreAudio());
  AvviaConsole(terminale);
  ControlloAmbiente();
  StampaElencoMese();
  Termina(0);
}
