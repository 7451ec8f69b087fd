// The report: month and file choice, reading, listing, totals.
#pragma once

#include "data/types.h"

TipoMese SceltaMese();
void ApreFileDati();
void StampaElencoMese();
