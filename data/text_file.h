// A text file read line by line with the line, end-of-data and status
// rules of the birthday file. Strictly streaming: memory stays the same
// whatever the size of the file or the length of a line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "data/byte_source.h"
#include "data/text.h"

class FileTesto {
 public:
  // Opens for reading; the status is 0 or the errno of the failed open.
  void Apri(const std::string& percorso);
  void Apri(std::unique_ptr<SorgenteByte> sorgente);
  // Opens again at the first character (the status is set, as after Apri).
  void Riapri();
  // The next line: its first 255 characters, the rest and its line end
  // skipped. A CR ends a line (an LF right after it belongs to the line end);
  // a Ctrl-Z or the physical end ends the data.
  void LeggiRiga(TipoRiga& riga);
  // Whether no character remains before the end of the data. A read that
  // fails here answers true and leaves its status.
  bool Fine();
  // The status of the last operation: 0 when it succeeded, else the errno
  // of its failure. Reading it resets it to 0.
  int Stato();

 private:
  int Carattere();  // next byte, not consumed; -1 at the end of the data; -2 on error
  void Consuma() { ++pos_; }
  bool Riempi();

  std::unique_ptr<SorgenteByte> sorgente_;
  int stato_ = 0;
  bool fine_dati_ = false;
  std::size_t pos_ = 0, fine_ = 0;
  char buffer_[64 * 1024];
};
