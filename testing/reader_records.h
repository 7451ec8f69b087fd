// The records and lines of a whole file, for tests that hold the program's
// reader to the plain one (data/reader.h). Header only, without gtest, so
// that the reader's fuzz target uses it too.
#pragma once

#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/reader.h"
#include "data/utf8_decoder.h"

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

// Every line of `f` to the end of its data, read a character at a time
// (LeggiRiga) or, with `in_posto`, as the file layer hands them out in
// place and decoded.
inline std::vector<std::string> RigheDelFile(FileTesto& f, bool in_posto) {
  std::vector<std::string> righe;
  TipoRiga riga;
  while (!f.Fine()) {
    if (in_posto) {
      const RigaInPosto letta = f.LeggiRigaInPosto();
      riga.Svuota();
      if (letta.utf8) AggiungiDecodificato(riga, letta.byte);
      else riga.Assegna(letta.byte);
    } else {
      LeggiRiga(f, riga);
    }
    righe.emplace_back(riga.view());
  }
  return righe;
}
