// The command line as the program sees it: argument 0 is the program's own
// path, arguments 1.. the file and the month that follow the options.
#pragma once

#include <string_view>

#include "app/options.h"

void ImpostaArgomenti(int argc, const char* const* argv);
int ParamCount();
// Argument n, 0 <= n <= ParamCount(); empty beyond.
std::string_view ParamStr(int n);

// The options the command line gave (none until set).
void ImpostaOpzioni(const Opzioni& opzioni);
const Opzioni& OpzioniProgramma();
