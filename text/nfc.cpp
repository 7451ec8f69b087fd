/*
 * Decomposes the text into one static buffer, composes it there in place, then encodes it into
 * `uscita`; failure at any stage falls back to copying the input bytes. Calls share that buffer,
 * so they must not overlap.
 */
#include "text/nfc.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

#include "text/utf8.h"

namespace unicode {

std::size_t Nfc(std::string_view utf8, char* uscita, std::size_t spazio) {
  // Decomposed, a text of a line's 255 characters stays well within this.
  static std::array<utf8proc_int32_t, 2048> punti;
  const auto opzioni = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  const utf8proc_ssize_t n =
      utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                         punti.data(), static_cast<utf8proc_ssize_t>(punti.size()), opzioni);
  std::size_t lunghezza = 0;
  // utf8proc returns the length needed even beyond the buffer's size, and a negative number on
  // error.
  if (n >= 0 && static_cast<std::size_t>(n) <= punti.size()) {
    const utf8proc_ssize_t composti = utf8proc_normalize_utf32(punti.data(), n, opzioni);
    for (utf8proc_ssize_t i = 0; composti >= 0 && i < composti; ++i) {
      const ByteUtf8 u = CodificaUtf8(static_cast<char32_t>(punti[static_cast<std::size_t>(i)]));
      if (lunghezza + u.n > spazio) {
        // Marks overflow for the test below: room 4, 3 used, a two-byte character next gives 5.
        lunghezza = spazio + 1;
        break;
      }
      std::copy_n(u.byte, u.n, uscita + lunghezza);
      lunghezza += u.n;
    }
    if (composti >= 0 && lunghezza <= spazio) return lunghezza;
  }
  // Overwrites any partial output, so `utf8` must not overlap `uscita`.
  lunghezza = std::min(utf8.size(), spazio);
  std::copy_n(utf8.data(), lunghezza, uscita);
  return lunghezza;
}

}  // namespace unicode
