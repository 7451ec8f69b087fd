/*
 * Makes a uniquely named directory under /tmp and removes it in the destructor, after going back
 * to the earlier current directory if Entra was called. Chains made by FileProfondo are recorded
 * and taken apart first, a folder at a time through directory descriptors, because their whole
 * path may be longer than the system accepts. Errors during removal are ignored, so the destructor
 * does not throw for them.
 */
#include "testing/temp_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

CartellaTemporanea::CartellaTemporanea() {
  char modello[] = "/tmp/festiva-prova-XXXXXX";
  if (mkdtemp(modello) == nullptr) throw std::runtime_error("mkdtemp");
  percorso_ = modello;
}

CartellaTemporanea::~CartellaTemporanea() {
  for (const Catena& c : catene_) {
    int fd = open(percorso_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int k = 0; k < c.livelli && fd >= 0; ++k) {
      const int dentro = openat(fd, c.cartella.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = dentro;
    }
    // A folder missing on the way down leaves this chain to remove_all below.
    if (fd < 0) continue;
    unlinkat(fd, c.nome.c_str(), 0);
    for (int k = 0; k < c.livelli; ++k) {
      // Going up by ".." needs no path. The folder just left is empty by now, as AT_REMOVEDIR
      // demands: its file or inner folder went in the step before.
      const int sopra = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = sopra;
      if (fd < 0 || unlinkat(fd, c.cartella.c_str(), AT_REMOVEDIR) != 0) break;
    }
    if (fd >= 0) close(fd);
  }
  std::error_code ignorato;
  if (!precedente_.empty()) fs::current_path(precedente_, ignorato);
  fs::remove_all(percorso_, ignorato);
}

std::string CartellaTemporanea::File(const std::string& nome, const std::string& byte) const {
  const fs::path p = percorso_ / nome;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << byte;
  return p.string();
}

void CartellaTemporanea::Entra() {
  // Just the first call records where to return; a second could otherwise save this directory
  // itself.
  if (precedente_.empty()) precedente_ = fs::current_path();
  fs::current_path(percorso_);
}

std::string CartellaTemporanea::FileProfondo(int livelli, const std::string& cartella, const std::string& nome,
                                             const std::string& byte) {
  catene_.push_back({livelli, cartella, nome});
  int fd = open(percorso_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::string percorso;
  for (int k = 0; k < livelli; ++k) {
    if (mkdirat(fd, cartella.c_str(), 0700) != 0) throw std::runtime_error("mkdirat");
    const int dentro = openat(fd, cartella.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (dentro < 0) throw std::runtime_error("openat");
    fd = dentro;
    percorso += cartella + "/";
  }
  const int file = openat(fd, nome.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  close(fd);
  if (file < 0 || write(file, byte.data(), byte.size()) != static_cast<ssize_t>(byte.size()))
    throw std::runtime_error("the deep file");
  close(file);
  return percorso + nome;
}
