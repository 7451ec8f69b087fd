// --controlla: the data file checked line by line instead of listed.
#pragma once

// Checks the file the report would read and writes, on standard output,
// one line per line with a warning and then the count; no terminal is
// touched and nothing sounds. The exit code: 0 without warnings, 65 with
// some, 128 when the file cannot be opened or read, 74 when the output
// cannot be written whole.
int ControllaDati();
