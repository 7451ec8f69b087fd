#include "data/path_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "data/text.h"

namespace {

// The folder that holds the last name of a path too long for the system to
// take whole, opened a stretch of folders at a time (each stretch shorter
// than PATH_MAX, cut after a "/"); `nome` is then that last name, with the
// final "/" it may have. -1 and errno on failure.
int ApriCartellaDi(std::string_view percorso, std::string& nome) {
  std::size_t fine = percorso.size();
  while (fine > 0 && percorso[fine - 1] == '/') --fine;  // a final "/" goes with the name
  const std::size_t barra = fine == 0 ? std::string_view::npos : percorso.rfind('/', fine - 1);
  nome.assign(barra == std::string_view::npos ? percorso : percorso.substr(barra + 1));
  std::string_view cartelle = barra == std::string_view::npos ? std::string_view() : percorso.substr(0, barra + 1);
  int fd = open(cartelle.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (fd >= 0 && !cartelle.empty()) {
    std::size_t tratto = cartelle.size();
    if (tratto >= PATH_MAX) tratto = cartelle.rfind('/', PATH_MAX - 2) + 1;
    if (tratto == 0) {  // no "/" in the first PATH_MAX bytes: a name longer than any folder's
      close(fd);
      errno = ENAMETOOLONG;
      return -1;
    }
    const int dentro = openat(fd, std::string(cartelle.substr(0, tratto)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int errno_salvato = errno;
    close(fd);
    errno = errno_salvato;
    fd = dentro;
    cartelle.remove_prefix(tratto);
  }
  return fd;
}

bool StatPercorso(const std::string& percorso, struct stat& st) {
  if (stat(percorso.c_str(), &st) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  std::string nome;
  const int cartella = ApriCartellaDi(percorso, nome);
  if (cartella < 0) return false;
  const bool trovato = fstatat(cartella, nome.empty() ? "." : nome.c_str(), &st, 0) == 0;
  const int errno_salvato = errno;
  close(cartella);
  errno = errno_salvato;
  return trovato;
}

// Whether the system cannot tell if the path names something (a folder on
// the way without search permission, a loop of links, a failing disk)
// rather than saying that nothing is there.
bool Incerto(const std::string& percorso) {
  struct stat st;
  return !percorso.empty() && !StatPercorso(percorso, st) && errno != ENOENT && errno != ENOTDIR;
}

DIR* ApriCartella(const std::string& percorso) {
  const int fd = ApriPercorso(percorso, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* cartella = fdopendir(fd);
  if (cartella == nullptr) close(fd);
  return cartella;
}

bool Esiste(const std::string& percorso, bool solo_cartella) {
  struct stat st;
  if (percorso.empty() || !StatPercorso(percorso, st)) return false;
  return !solo_cartella || S_ISDIR(st.st_mode);
}

bool UgualiSenzaMaiuscole(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Maiuscola(a[i]) != Maiuscola(b[i])) return false;
  return true;
}

std::string Unisci(const std::string& base, std::string_view nome) {
  std::string out = base;
  if (!out.empty() && out.back() != '/') out += '/';
  out += nome;
  return out;
}

// The entry of the directory `base` that `nome` means: the name itself when
// it exists, else one that differs from it only in letter case. Several of
// those can exist; the smallest one wins so that the choice does not depend
// on the order the directory lists them in.
std::string Componente(const std::string& base, std::string_view nome, bool solo_cartella) {
  if (Esiste(Unisci(base, nome), solo_cartella)) return std::string(nome);
  DIR* cartella = ApriCartella(base.empty() ? "." : base);
  if (cartella == nullptr) return {};
  std::string scelto;
  while (const dirent* voce = readdir(cartella)) {
    const std::string_view candidato = voce->d_name;
    if (candidato == "." || candidato == "..") continue;
    if (!UgualiSenzaMaiuscole(candidato, nome)) continue;
    if (!scelto.empty() && candidato >= scelto) continue;
    if (Esiste(Unisci(base, candidato), solo_cartella)) scelto = candidato;
  }
  closedir(cartella);
  return scelto;
}

// The path whose every component matches that of `nome` in all but letter
// case, directory by directory.
std::string CercaSenzaMaiuscole(std::string_view nome) {
  std::vector<std::string_view> componenti;
  for (std::size_t i = 0; i <= nome.size();) {
    std::size_t fine = nome.find('/', i);
    if (fine == std::string_view::npos) fine = nome.size();
    if (fine > i) componenti.push_back(nome.substr(i, fine - i));  // "//" and a final "/" add nothing
    i = fine + 1;
  }
  if (componenti.empty()) return {};

  // A final "/" asks for a directory, as it does of the system.
  const bool barra_finale = nome.back() == '/';
  std::string percorso = nome.front() == '/' ? "/" : "";
  for (std::size_t k = 0; k < componenti.size(); ++k) {
    const std::string_view c = componenti[k];
    const bool cartella = k + 1 < componenti.size() || barra_finale;
    const std::string trovato = c == "." || c == ".." ? std::string(c) : Componente(percorso, c, cartella);
    if (trovato.empty()) return {};
    percorso = Unisci(percorso, trovato);
  }
  if (barra_finale) percorso += '/';
  return Esiste(percorso, false) ? percorso : std::string();
}

}  // namespace

int ApriPercorso(const std::string& percorso, int flag) {
  const int fd = open(percorso.c_str(), flag);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  std::string nome;
  const int cartella = ApriCartellaDi(percorso, nome);
  if (cartella < 0) return -1;
  const int aperto = openat(cartella, nome.empty() ? "." : nome.c_str(), flag);
  const int errno_salvato = errno;
  close(cartella);
  errno = errno_salvato;
  return aperto;
}

std::string TrovaFile(std::string_view upper, std::string_view come_scritto) {
  if (Esiste(std::string(upper), false)) return std::string(upper);
  if (Esiste(std::string(come_scritto), false)) return std::string(come_scritto);
  return CercaSenzaMaiuscole(come_scritto);
}

std::string NomeMaiuscolo(std::string_view nome) {
  std::string out(nome);
  for (char& c : out) c = Maiuscola(c);
  return out;
}

std::string FileDaAprire(std::string_view come_scritto) {
  const std::string upper = NomeMaiuscolo(come_scritto);
  std::string trovato = TrovaFile(upper, come_scritto);
  if (!trovato.empty()) return trovato;
  // A name the system cannot look up may still name a file: it is opened as
  // typed, so that the open tells why it fails.
  if (Incerto(std::string(come_scritto))) return std::string(come_scritto);
  // With no such file the upper-cased name is opened, so that the error is
  // the platform's own.
  return upper;
}

bool NominaFile(std::string_view come_scritto) {
  const std::string percorso = FileDaAprire(come_scritto);
  return Esiste(percorso, false) || Incerto(percorso);
}
