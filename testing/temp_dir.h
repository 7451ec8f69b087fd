// A directory of a test's own under /tmp, removed with everything in it when
// the test is done. Entering it makes it the current directory until then.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CartellaTemporanea {
 public:
  CartellaTemporanea();
  ~CartellaTemporanea();
  CartellaTemporanea(const CartellaTemporanea&) = delete;
  CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

  const std::filesystem::path& operator()() const { return percorso_; }
  // Writes a file (byte for byte) under the directory, making the folders
  // on its way; returns its path.
  std::string File(const std::string& nome, const std::string& byte) const;
  // Makes it the current directory, until the destructor puts back the one
  // before.
  void Entra();
  // A chain of `livelli` folders named `cartella` with a file at its bottom,
  // deeper than any path the system takes whole (made and removed a folder
  // at a time); returns the file's path from the directory.
  std::string FileProfondo(int livelli, const std::string& cartella, const std::string& nome,
                           const std::string& byte);

 private:
  struct Catena {
    int livelli;
    std::string cartella, nome;
  };
  std::filesystem::path percorso_;
  std::filesystem::path precedente_;
  std::vector<Catena> catene_;
};
