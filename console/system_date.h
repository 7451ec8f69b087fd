// Today's date as the system's local time has it, for the devices that run
// on the real machine.
#pragma once

#include "console/device.h"

DataSistema DataDelSistema();
