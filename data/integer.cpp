#include "data/integer.h"

#include <cstdint>

namespace {

int ValoreCifra(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (base == 16 && c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (base == 16 && c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v;
}

}  // namespace

Conversione ConvertiIntero(std::string_view testo) {
  std::size_t i = 0;
  while (i < testo.size() && testo[i] == ' ') ++i;

  bool negativo = false;
  if (i < testo.size() && (testo[i] == '+' || testo[i] == '-')) negativo = testo[i++] == '-';

  int base = 10;
  if (i < testo.size() && testo[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == testo.size()) return {};  // nothing, a lone sign or a lone "$"

  // The magnitude is checked digit by digit, so that no count of digits
  // (leading zeros included) can overflow it.
  const std::uint64_t limite = base == 16 ? 0xFFFF'FFFFu : (negativo ? 0x8000'0000u : 0x7FFF'FFFFu);
  std::uint64_t modulo = 0;
  for (; i < testo.size(); ++i) {
    const int cifra = ValoreCifra(testo[i], base);
    if (cifra < 0) return {};
    modulo = modulo * static_cast<unsigned>(base) + static_cast<unsigned>(cifra);
    if (modulo > limite) return {};
  }

  // Hexadecimal values fill all 32 bits and are then read as signed:
  // $FFFFFFFF is -1, and a sign in front negates that 32-bit value.
  std::uint32_t bit = static_cast<std::uint32_t>(modulo);
  if (negativo) bit = 0u - bit;
  return {static_cast<std::int32_t>(bit), true};
}
