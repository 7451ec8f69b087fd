// Where the bytes of the data file come from, as they are stored: the text
// file above finds the line ends and counts the characters, and hands the
// lines out as they are stored. Replaceable, so that tests can hand bytes
// out a few at a time or fail on demand.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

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
