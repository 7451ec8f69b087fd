// The one text-to-integer rule of the program, for a month argument and for
// the day, month and year of a date.
#pragma once

#include <cstdint>
#include <string_view>

struct Conversione {
  std::int32_t valore = 0;  // 0 when the conversion failed
  bool riuscita = false;
};

// Leading blanks (code 32 only), an optional sign, then decimal digits within
// the signed 32-bit range, or "$" and hexadecimal digits using all 32 bits
// (read as signed). Anything else anywhere, a trailing blank included, fails.
Conversione ConvertiIntero(std::string_view testo);
