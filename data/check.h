// The check of a birthday file: every line that the report would not show
// as the person it seems to be, with what is wrong with it, in Italian.
// The lines are read and split by the reader's own rules; only what the
// report does with a record is judged here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/text_file.h"

struct EsitoControllo {
  std::uint64_t righe = 0, persone = 0, avvisi = 0;
  int stato = 0;  // 0, or the errno of a failed read (the check stops there)
};

// Reads `file` (open, at its first line) to its end and hands `scrivi` one
// "NOME:RIGA: messaggio" line per line with a warning, ended by a line
// feed, in the order of the file. `codifica` is the character set the file
// was converted from ("UTF-16" for one found by its byte order mark, empty
// for none): what a "?" put in by the conversion is said to be invalid in.
EsitoControllo ControllaFile(FileTesto& file, std::string_view nome_file, const std::string& codifica,
                             const std::function<void(std::string_view)>& scrivi);

// The closing line: "N righe, M persone, K avvisi" (a count of one in the
// singular: "1 riga").
std::string Riepilogo(const EsitoControllo& esito);

namespace dettaglio {
// With true, every line goes through the reader's rules, the regular ones
// too: for the tests that hold the check's shortcut to them.
extern bool controllo_senza_scorciatoia;
}  // namespace dettaglio
