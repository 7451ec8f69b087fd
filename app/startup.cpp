#include "app/startup.h"

#include <string>
#include <string_view>

#include "app/arguments.h"
#include "app/month_argument.h"
#include "console/crt.h"
#include "data/data_file.h"
#include "data/path_lookup.h"
#include "help/help_screen.h"
#include "data/types.h"

namespace {

constexpr std::size_t kLunghezzaNome = 8;

constexpr TipoRiga NomeAtteso() {
  TipoRiga nome = std::string_view("FESTIVA");
  nome += FestivaVer;
  return nome;
}

// Only the name part counts: the program may be started from any directory
// and under any extension. The whole path is split, however long it is.
bool NomeProgrammaGiusto() {
  std::string_view nome = ParamStr(0);
  if (const auto barra = nome.rfind('/'); barra != std::string_view::npos) nome.remove_prefix(barra + 1);
  nome = nome.substr(0, nome.find('.')).substr(0, kLunghezzaNome);
  return NomeMaiuscolo(nome) == NomeAtteso().view();
}

// Whether argument n names a file: the very file the report opens for that
// name (as typed, or found whatever its letter case), so that the check and
// the report always mean the same file. Only the report opens it: a file
// that is there but does not open (no permission, no descriptor left) is
// then reported with the system's reason, and a named pipe is opened once,
// by the reader, losing nothing its writer sends.
bool EsisteFile(int n) { return NominaFile(ParamStr(n)); }

bool MeseValido(int n) { return MeseDaArgomento(ParamStr(n)).has_value(); }

// A data form (tsv, ics) goes to a script, a calendar or a mail from cron:
// what it reads on standard output must be the data or nothing, so the
// reason alone is given, where failures go.
[[noreturn]] void Ferma(const TipoRiga& motivo) {
  if (OpzioniProgramma().formato != Formato::kSchermo) QuitSenzaAiuto(motivo);
  QuitProgram(motivo);
}
[[noreturn]] void Ferma(std::string_view motivo) { Ferma(TipoRiga(motivo)); }

}  // namespace

void ControlloAmbiente() {
  AltezzaCursore(12, 12);
  // The frame under the help screen must carry no file name.
  NomeFile.Svuota();

  if (!NomeProgrammaGiusto()) {
    TipoRiga motivo = std::string_view("NOME PROGRAMMA CORROTTO!! \"");
    motivo += NomeAtteso();
    motivo += '"';
    Ferma(motivo);
  }
  if (ParamCount() > 2) Ferma("Troppi parametri passati!");
  if (ParamCount() == 1 && !EsisteFile(1)) {
    // With the days ahead the one argument can only be the file (the
    // options refuse a month there): a missing one is the file's fault.
    if (OpzioniProgramma().giorni > 0) Ferma("Nome File errato o inesistente.");
    if (!MeseValido(1)) Ferma("Valore del mese fuori dal range (0..12) o Nome File inesistente");
  }
  if (ParamCount() == 2) {
    if (!EsisteFile(1)) Ferma("Nome File errato o inesistente.");
    if (!MeseValido(2)) Ferma("Valore del mese fuori dal range (0..12).");
  }
}
