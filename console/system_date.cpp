/*
 * Gives the day fixed by hand if there is one, else reads the clock afresh at each call.
 */
#include "console/system_date.h"

#include <ctime>
#include <optional>

namespace {
std::optional<DataSistema> fissato;
}  // namespace

void FissaOggi(const DataSistema& oggi) { fissato = oggi; }

DataSistema DataDelSistema() {
  if (fissato) return *fissato;
  const std::time_t ora = std::time(nullptr);
  std::tm locale{};
  localtime_r(&ora, &locale);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  return {static_cast<std::uint16_t>(locale.tm_year + 1900), static_cast<std::uint8_t>(locale.tm_mon + 1),
          static_cast<std::uint8_t>(locale.tm_mday)};
}
