// The report: month and file choice, reading, listing, totals.
#pragma once

#include "console/device.h"
#include "data/types.h"

#include <string>

// The month to report; without a month argument, that of `oggi` (of the
// system date for the first form).
TipoMese SceltaMese();
TipoMese SceltaMese(const DataSistema& oggi);
// The data file the report reads: the one the command line names, else
// DEFAULT.FST here, else the user's own (a missing one: DEFAULT.FST).
struct FileDaLeggere {
  std::string percorso;  // what is opened
  std::string nome;      // as typed, or as the program names the one it chose
  bool maiuscolo;        // a typed name: shown a-z upper-cased
};
FileDaLeggere SceltaFile();
void ApreFileDati();
void StampaElencoMese();
