// The options: the leading arguments that begin with "--", before the file
// and the month. The first argument that does not (or a lone "--") ends
// them, so "-1" is a month argument as it always was.
#pragma once

#include <string>

struct Opzioni {
  int giorni = 0;    // --giorni N: today and the next N-1 days; 0 without it
  bool eta = false;  // --eta: the age each person turns
};

inline constexpr int kMassimoGiorni = 366;
// The usual exit code of a wrong command line.
inline constexpr int kCodiceUso = 2;

struct EsitoOpzioni {
  enum Tipo { kProsegui, kAiuto, kVersione, kErrore };
  Tipo tipo = kProsegui;
  Opzioni opzioni;
  std::string codifica;    // --codifica NOME: the file's character set (iconv)
  bool controlla = false;  // --controlla: the file checked, not listed
  int primo = 1;          // the first argument after the options
  std::string messaggio;  // kErrore: the one line for standard error
};

// Reads the options of a command line (argument 0 first). An option that
// is not known, a wrong value, or a month argument beside --giorni is an
// error; --help and --version are answered where they stand.
EsitoOpzioni LeggiOpzioni(int argc, const char* const* argv);

// What --help and --version write.
const std::string& TestoUso();
inline constexpr const char* TestoVersione = "festiva4 4.0\n";
