// NFC, the one normalisation the program applies (to a name that may need
// it), by utf8proc.
#pragma once

#include <cstddef>
#include <string_view>

namespace unicode {

// The NFC form of the valid UTF-8 text `utf8` (utf8proc) into `uscita`,
// which has room for `spazio` bytes; its length, or `utf8` copied as it is
// when the form would not fit. Nothing is allocated.
std::size_t Nfc(std::string_view utf8, char* uscita, std::size_t spazio);

}  // namespace unicode
