// The records and lines of a whole file, for tests that hold the program's
// reader to the plain one (data/reader.h). Header only, without gtest, so
// that the reader's fuzz target uses it too.
#pragma once

#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/reader.h"

// Every record of FileDati to the end of its data, read as a report of
// month `mese` (0: every month) reads them, one person handed in for all,
// by PrelevaPersona or, with `piana`, by PrelevaPersonaPiana.
inline std::vector<TipoPersona> RecordDelMese(TipoMese mese, bool piana) {
  std::vector<TipoPersona> persone;
  TipoPersona p;
  while (!FineDati()) {
    bool trovata = false;
    if (piana) PrelevaPersonaPiana(p, trovata, mese);
    else PrelevaPersona(p, trovata, mese);
    if (trovata) persone.push_back(p);
  }
  return persone;
}

// A code-page-437 text's characters in UTF-8: what the reader makes of its
// bytes of 128 or more when they begin no UTF-8 sequence.
inline std::string Cp(std::string_view cp437) {
  std::string testo;
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    unicode::AccodaUtf8(b < 0x80 ? char32_t{b} : cp437::kGlifi[b], testo);
  }
  return testo;
}

// The characters of a line, in UTF-8.
inline std::string Utf8DellaRiga(const RigaLetta& riga) {
  std::string testo;
  for (const char32_t c : riga.view()) unicode::AccodaUtf8(c, testo);
  return testo;
}

// Every line of `f` to the end of its data, read a character at a time
// (LeggiRiga) or, with `in_posto`, as the file layer hands them out in
// place, as their characters in UTF-8.
inline std::vector<std::string> RigheDelFile(FileTesto& f, bool in_posto) {
  std::vector<std::string> righe;
  RigaLetta riga;
  while (!f.Fine()) {
    if (in_posto)
      riga = RigaLetta(f.LeggiRigaInPosto().byte);
    else
      LeggiRiga(f, riga);
    righe.push_back(Utf8DellaRiga(riga));
  }
  return righe;
}
