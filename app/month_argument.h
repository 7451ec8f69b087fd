// The one rule for a month argument, used by the start-up check and by the
// report's month choice, so that the two can never disagree on what a text
// means.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "data/types.h"

// An argument of one or two characters is a month (or nothing); from three
// characters on it is a file name.
inline constexpr std::size_t kLunghezzaMaxMese = 2;

// The month a text names: the whole text read by the program's integer rule,
// the low 16 bits of its value read as signed, 0 (everybody) to 12. Empty
// when the text is not a number or the number is no month.
std::optional<TipoMese> MeseDaArgomento(std::string_view testo);
