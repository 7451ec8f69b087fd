// The report: month and file choice, reading, listing, totals.
#pragma once

#include "console/device.h"
#include "data/types.h"

// The month to report; without a month argument, that of `oggi` (of the
// system date for the first form).
TipoMese SceltaMese();
TipoMese SceltaMese(const DataSistema& oggi);
void ApreFileDati();
void StampaElencoMese();
