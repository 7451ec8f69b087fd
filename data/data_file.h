// The data file in use and its name: process-wide, set once by the file
// selection and kept until the process ends.
#pragma once

#include <string_view>

#include "data/text.h"
#include "data/text_file.h"

extern TipoFrase NomeFile;
extern FileTesto FileDati;

// The end of the program when the data file cannot be opened or read:
// "Errore #<status>", what was being done, the file's name, then exit 128.
[[noreturn]] void ErroreFileDati(int stato, std::string_view durante);
