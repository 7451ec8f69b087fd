// The data file's bytes as the text file reads them, UTF-8 or code page
// 437: a file in another character set is converted on the way, a fixed
// buffer at a time, so that every rule of the reader holds unchanged after
// it. A file that begins with a UTF-16 byte order mark is converted from
// UTF-16; so is every file from the character set the user names. What
// does not convert (a byte invalid in that set, a lone surrogate, a last
// odd byte) becomes one "?".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/byte_source.h"

// The character set the user named for the data file (an iconv name);
// empty for the usual reading. Process-wide, set once from the options.
extern std::string CodificaDati;

// Whether iconv can convert from the character set of this name.
bool CodificaNota(const std::string& nome);

// `sorgente`, read through the conversion that `codifica` names, or, when
// it is empty, through the one a UTF-16 byte order mark asks for (none
// without it: the bytes pass as they are).
std::unique_ptr<SorgenteByte> SorgenteDati(std::unique_ptr<SorgenteByte> sorgente, const std::string& codifica);

// Called, when set, with the 1-based line of the converted text where a
// "?" took the place of what did not convert; lines end as the text file
// ends them. Calls come in line order, ahead of the reading of that line.
extern std::function<void(std::uint64_t riga)> AvvisoSostituzione;
