#include "app/month_argument.h"

#include <cstdint>

#include "data/integer.h"

std::optional<TipoMese> MeseDaArgomento(std::string_view testo) {
  // Read whole, never cut to a field's 40 characters: "000...012" cut short
  // would be another month, or none.
  const Conversione c = ConvertiIntero(testo);
  const auto mese = static_cast<std::int16_t>(c.valore);
  if (!c.riuscita || mese < 0 || mese > 12) return std::nullopt;
  return static_cast<TipoMese>(mese);
}
