/*
 * Reads the clock afresh at each call and breaks it into local calendar fields.
 */
#include "console/system_date.h"

#include <ctime>

DataSistema DataDelSistema() {
  const std::time_t ora = std::time(nullptr);
  std::tm locale{};
  localtime_r(&ora, &locale);
  // tm_year counts from 1900, tm_mon from 0: 124 and 0 give 2024 and 1.
  return {static_cast<std::uint16_t>(locale.tm_year + 1900), static_cast<std::uint8_t>(locale.tm_mon + 1),
          static_cast<std::uint8_t>(locale.tm_mday)};
}
