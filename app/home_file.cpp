#include "app/home_file.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "data/path_lookup.h"

std::optional<FileDiCasa> PercorsoDiCasa(const char* xdg, const char* home) {
  const std::string_view home_v = home != nullptr ? home : "";
  std::string cartella;
  // A relative value is no place at all: it would change with the folder
  // the program is started from.
  if (xdg != nullptr && xdg[0] == '/') {
    cartella = xdg;
  } else {
    if (home_v.empty()) return std::nullopt;
    cartella = std::string(home_v) + "/.local/share";
  }
  while (cartella.size() > 1 && cartella.back() == '/') cartella.pop_back();
  FileDiCasa f;
  f.percorso = cartella + "/festiva4/" + std::string(NomeFileDefault);
  f.mostrato = f.percorso;
  std::string_view casa = home_v;
  while (casa.size() > 1 && casa.back() == '/') casa.remove_suffix(1);
  if (casa.size() > 1 && f.percorso.size() > casa.size() && f.percorso.compare(0, casa.size(), casa) == 0 &&
      f.percorso[casa.size()] == '/')
    f.mostrato = std::string(1, '~').append(std::string_view(f.percorso).substr(casa.size()));
  return f;
}

std::optional<FileDiCasa> FileSenzaArgomento() {
  if (std::string qui = TrovaFile(NomeFileDefault, NomeFileDefault); !qui.empty())
    return FileDiCasa{std::move(qui), std::string(NomeFileDefault)};
  std::optional<FileDiCasa> casa = PercorsoDiCasa(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // One that is there but cannot be read is still the one meant: its open
  // fails with its own code, under its own name.
  if (casa && access(casa->percorso.c_str(), F_OK) == 0) return casa;
  return std::nullopt;
}
