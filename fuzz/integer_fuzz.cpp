// ConvertiIntero over arbitrary text, against the rule read once more
// character by character, with a magnitude that saturates instead of being
// checked digit by digit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/integer.h"
#include "fuzz/check.h"

namespace {

Conversione Riferimento(std::string_view t) {
  const Conversione fallita{};
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::int64_t segno = 1;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') segno = -1;
    ++i;
  }
  const bool esadecimale = i < t.size() && t[i] == '$';
  if (esadecimale) ++i;
  if (i == t.size()) return fallita;

  constexpr std::int64_t kTetto = std::int64_t{1} << 40;  // beyond any 32-bit value
  std::int64_t modulo = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int cifra;
    if (c >= '0' && c <= '9') cifra = c - '0';
    else if (esadecimale && c >= 'a' && c <= 'f') cifra = c - 'a' + 10;
    else if (esadecimale && c >= 'A' && c <= 'F') cifra = c - 'A' + 10;
    else return fallita;
    modulo = modulo * (esadecimale ? 16 : 10) + cifra;
    if (modulo > kTetto) modulo = kTetto;
  }

  std::int64_t valore;
  if (esadecimale) {
    if (modulo > 0xFFFF'FFFF) return fallita;
    // All 32 bits, read as signed; a minus then negates that value, and
    // -$80000000 stays the most negative one.
    valore = modulo >= 0x8000'0000 ? modulo - 0x1'0000'0000 : modulo;
    valore *= segno;
    if (valore == 0x8000'0000) valore = -0x8000'0000LL;
  } else {
    valore = segno * modulo;
    if (valore < -0x8000'0000LL || valore > 0x7FFF'FFFF) return fallita;
  }
  return {static_cast<std::int32_t>(valore), true};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  const std::string_view testo(reinterpret_cast<const char*>(dati), n);
  const Conversione c = ConvertiIntero(testo);
  const Conversione r = Riferimento(testo);
  FUZZ_CHECK(c.riuscita == r.riuscita && c.valore == r.valore, "\"%.*s\": %d %d, expected %d %d",
             static_cast<int>(n), testo.data(), c.riuscita, c.valore, r.riuscita, r.valore);
  FUZZ_CHECK(c.riuscita || c.valore == 0, "a failed conversion yields %d", c.valore);
  return 0;
}
