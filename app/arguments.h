// The command line as the program sees it: argument 0 is the program's own
// path, arguments 1.. follow it.
#pragma once

#include <string_view>

void ImpostaArgomenti(int argc, const char* const* argv);
int ParamCount();
// Argument n, 0 <= n <= ParamCount(); empty beyond.
std::string_view ParamStr(int n);
