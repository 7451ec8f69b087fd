#include <signal.h>
#include <unistd.h>

#include <csignal>

#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/check_run.h"
#include "app/options.h"
#include "app/report_run.h"
#include "app/startup.h"
#include "console/crt.h"
#include "console/plain_device.h"
#include "console/descriptors.h"
#include "console/signals.h"
#include "console/system_date.h"
#include "console/terminal_device.h"
#include "report/formats.h"
#include "sound/sound_process.h"
#include "data/converting_source.h"

namespace {

[[noreturn]] void Esegui(Device& device) {
  AvviaConsole(device);
  ControlloAmbiente();
  StampaElencoMese();
  Termina(0);
}

void Scrivi(int fd, std::string_view testo) { ScriviTutto(fd, testo.data(), testo.size()); }

}  // namespace

int main(int argc, char** argv) {
  // Started again by itself to play its tones: nothing else of the program.
  if (AvviatoComeProcessoSuono()) return EseguiProcessoSuono();
  // On a terminal Ctrl-C is the program's break from the first instruction,
  // before raw mode keeps it from becoming SIGINT; the plain listing keeps
  // SIGINT as it is.
  const bool schermo = !UscitaInTestoSemplice();
  if (schermo) AttendiInterruzionePrecoce();
  // Before anything is opened: no file may become the keyboard or the screen.
  ApriDescrittoriStandard();
  // The options are answered at once, before the console starts: no
  // terminal is touched and nothing sounds.
  const EsitoOpzioni esito = LeggiOpzioni(argc, argv);
  switch (esito.tipo) {
    case EsitoOpzioni::kAiuto: Scrivi(STDOUT_FILENO, TestoUso()); return 0;
    case EsitoOpzioni::kVersione: Scrivi(STDOUT_FILENO, TestoVersione); return 0;
    case EsitoOpzioni::kErrore: Scrivi(STDERR_FILENO, esito.messaggio); return kCodiceUso;
    case EsitoOpzioni::kProsegui: break;
  }
  // The calendar's library is loaded only when a calendar is asked for,
  // and before anything is read or written.
  if (esito.opzioni.formato == Formato::kIcs && !CaricaLibreriaIcs()) {
    Scrivi(STDERR_FILENO, ErroreLibreriaIcs());
    return kCodiceLibreriaAssente;
  }
  ImpostaOpzioni(esito.opzioni);
  // Every use of today's date asks the device, which asks here.
  if (esito.opzioni.data) FissaOggi(*esito.opzioni.data);
  CodificaDati = esito.codifica;
  // The program's own path, then the file and the month.
  std::vector<const char*> argomenti{argc > 0 ? argv[0] : nullptr};
  for (int i = esito.primo; i < argc; ++i) argomenti.push_back(argv[i]);
  ImpostaArgomenti(argc > 0 ? static_cast<int>(argomenti.size()) : 0, argomenti.data());
  if (esito.controlla) {
    // The check is a plain command on any output: Ctrl-C ends it, by the
    // signal, as it ends any other (one typed already does so now).
    const bool interrotto = FineInterruzionePrecoce();
    signal(SIGINT, SIG_DFL);
    if (interrotto) raise(SIGINT);
    return ControllaDati();
  }

  // Output to a pipe, a file or a dumb terminal, or a data form asked for:
  // plain text, and the terminal (if there is one) left alone. SIGINT is
  // then a signal that ends the program again.
  if (!schermo || esito.opzioni.formato != Formato::kSchermo) {
    if (schermo && FineInterruzionePrecoce()) raise(SIGINT);
    PlainDevice testo;
    testo.DopoErroreScrittura(" durante la scrittura dell'elenco");
    Esegui(testo);
  }
  TerminalDevice terminale(ApriGeneratoreAudio());
  Esegui(terminale);
}
