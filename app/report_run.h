// The report: month and file choice, reading, listing, totals.
#pragma once

#include "data/types.h"

#include <string_view>

TipoMese SceltaMese();
// The data file's name as typed (or the default one).
std::string_view FileScelto();
void ApreFileDati();
void StampaElencoMese();
