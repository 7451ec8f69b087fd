// Today's date as the system's local time has it, for the devices that run
// on the real machine.
#pragma once

#include "console/device.h"

DataSistema DataDelSistema();

// From now on DataDelSistema gives this day: the program runs as if today
// were it, in every use of the date.
void FissaOggi(const DataSistema& oggi);
