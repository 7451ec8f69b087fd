// The report: month and file choice, reading, listing, totals.
#pragma once

#include "console/device.h"
#include "data/types.h"

#include <string_view>

// The month to report; without a month argument, that of `oggi` (of the
// system date for the first form).
TipoMese SceltaMese();
TipoMese SceltaMese(const DataSistema& oggi);
// The data file's name as typed (or the default one).
std::string_view FileScelto();
void ApreFileDati();
void StampaElencoMese();
