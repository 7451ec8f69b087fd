// The birthday file's rules read the plainest way there is: byte by byte
// and character by character, each rule as it is stated, with no buffer,
// no fast path and no shared scanning code. The fast reader must give
// exactly what this gives, for every file; tests and the fuzz target compare
// the two. Only the transliteration of characters outside code page 437
// (the C library's, through Cp437Di) and ConvertiIntero, the program's one
// number rule, are shared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"

// The lines of a whole file, each decoded and cut to its first 255
// characters, up to the end of its data.
std::vector<std::string> RigheDiRiferimento(std::string_view file);
// The person records of a whole file, notes skipped.
std::vector<TipoPersona> PersoneDiRiferimento(std::string_view file);
// The same as a report of month `mese` (0: every month) gets them, one
// person handed in for all: each record of the month as it is, each other
// record changing the date only.
std::vector<TipoPersona> PersoneDelMeseDiRiferimento(std::string_view file, TipoMese mese);

// What the real reader gives a report of month `mese` over FileDati, to the
// end of its data, in the same form.
std::vector<TipoPersona> PersoneDelMese(TipoMese mese);
