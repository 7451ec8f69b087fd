#include "app/argomenti.h"
#include "app/report_run.h"
#include "app/startup.h"
#include "console/crt.h"
#include "console/terminal_device.h"

int main(int argc, char** argv) {
  ImpostaArgomenti(argc, argv);
  TerminalDevice terminale;
  AvviaConsole(terminale);
  ControlloAmbiente();
  StampaElencoMese();
  Termina(0);
}
