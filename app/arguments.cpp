/*
 * Holds the command line and options as process-wide state; argv is kept as a bare pointer, so the
 * caller's array must outlive every ParamStr call.
 */
#include "app/arguments.h"

namespace {
int conteggio = 0;
const char* const* valori = nullptr;
Opzioni opzioni;
}  // namespace

void ImpostaOpzioni(const Opzioni& o) { opzioni = o; }
const Opzioni& OpzioniProgramma() { return opzioni; }

void ImpostaArgomenti(int argc, const char* const* argv) {
  conteggio = argc;
  valori = argv;
}

int ParamCount() { return conteggio > 0 ? conteggio - 1 : 0; }

std::string_view ParamStr(int n) {
  if (n < 0 || n >= conteggio || valori[n] == nullptr) return {};
  return valori[n];
}
