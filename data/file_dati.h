// The data file: the birthday file opened for reading, with the line,
// end-of-data and status rules of the format. Strictly streaming: memory
// stays the same whatever the size of the file or the length of a line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "data/testo.h"

// Where the bytes of the data file come from. Replaceable, so that a later
// source can turn UTF-8 files into code-page-437 bytes, and tests can fail
// on demand.
class SorgenteByte {
 public:
  virtual ~SorgenteByte() = default;
  // Reopens at the first byte; 0 or an errno value.
  virtual int Riavvolgi() = 0;
  // Reads up to `n` bytes; the count read (0 at the end), or -errno.
  virtual long Leggi(char* dove, std::size_t n) = 0;
};

// Opens a file by name; on failure returns nullptr and sets `errore` to the
// platform's errno value.
std::unique_ptr<SorgenteByte> ApriSorgenteFile(const std::string& percorso, int& errore);

// The file a typed name means on a file system that tells letter case apart:
// the upper-cased name when it exists, else the name as typed, else a
// case-insensitive match of each component of the path; empty when none
// exists. Used by both the start-up check and the report's open, so that
// they always agree on which file is meant.
std::string TrovaFile(std::string_view upper, std::string_view come_scritto);
// The typed name with a-z upper-cased: the name the program shows.
std::string NomeMaiuscolo(std::string_view nome);
// The path to open for a typed name: the file TrovaFile finds, or the
// upper-cased name when there is none.
std::string FileDaAprire(std::string_view come_scritto);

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

// The data file in use and its name, set once by the file selection.
extern TipoFrase NomeFile;
extern FileTesto FileDati;
