#include "testing/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

CartellaTemporanea::CartellaTemporanea() {
  char modello[] = "/tmp/festiva-prova-XXXXXX";
  if (mkdtemp(modello) == nullptr) throw std::runtime_error("mkdtemp");
  percorso_ = modello;
}

CartellaTemporanea::~CartellaTemporanea() {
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
  if (precedente_.empty()) precedente_ = fs::current_path();
  fs::current_path(percorso_);
}
