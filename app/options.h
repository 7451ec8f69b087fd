// The options: the leading arguments that begin with "--", before the file
// and the month. The first argument that does not (or a lone "--") ends
// them, so "-1" is a month argument as it always was.
#pragma once

#include <optional>
#include <string>

#include "console/device.h"

// What the report writes: its screens (or their listing), or the persons
// listed as data.
enum class Formato { kSchermo, kTsv, kIcs };

struct Opzioni {
  int giorni = 0;    // --giorni N: today and the next N-1 days; 0 without it
  bool eta = false;  // --eta: the age each person turns
  std::optional<DataSistema> data;  // --data GG/MM/AAAA: the day taken as today
  Formato formato = Formato::kSchermo;  // --formato tsv|ics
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
// error; --help and --version are answered where they stand, and "-h" as the
// only argument is --help.
EsitoOpzioni LeggiOpzioni(int argc, const char* const* argv);

// A date written GG/MM/AAAA (two, two and four digits) that exists in the
// Gregorian calendar, year 1 to 9999; empty otherwise.
std::optional<DataSistema> DataDaTesto(std::string_view testo);

// What --help and --version write.
const std::string& TestoUso();
inline constexpr const char* TestoVersione = "festiva4 4.0\n";
