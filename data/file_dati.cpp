#include "data/file_dati.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

TipoFrase NomeFile;
FileTesto FileDati;

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

class SorgenteFile : public SorgenteByte {
 public:
  explicit SorgenteFile(int fd) : fd_(fd) {}
  ~SorgenteFile() override { close(fd_); }
  SorgenteFile(const SorgenteFile&) = delete;
  SorgenteFile& operator=(const SorgenteFile&) = delete;

  int Riavvolgi() override { return lseek(fd_, 0, SEEK_SET) < 0 ? errno : 0; }

  long Leggi(char* dove, std::size_t n) override {
    for (;;) {
      const ssize_t letti = read(fd_, dove, n);
      if (letti >= 0) return letti;
      if (errno != EINTR) return -errno;
    }
  }

 private:
  int fd_;
};

bool Esiste(const std::string& percorso, bool solo_cartella) {
  struct stat st;
  if (percorso.empty() || stat(percorso.c_str(), &st) != 0) return false;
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
  DIR* cartella = opendir(base.empty() ? "." : base.c_str());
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

std::unique_ptr<SorgenteByte> ApriSorgenteFile(const std::string& percorso, int& errore) {
  int fd;
  do {
    fd = open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errore = errno;
    return nullptr;
  }
  errore = 0;
  return std::make_unique<SorgenteFile>(fd);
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
  // With no such file the upper-cased name is opened, so that the error is
  // the platform's own.
  return trovato.empty() ? upper : trovato;
}

void FileTesto::Apri(const std::string& percorso) {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  sorgente_ = ApriSorgenteFile(percorso, stato_);
}

void FileTesto::Apri(std::unique_ptr<SorgenteByte> sorgente) {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  sorgente_ = std::move(sorgente);
  stato_ = sorgente_ ? 0 : EBADF;
}

void FileTesto::Riapri() {
  pos_ = fine_ = 0;
  fine_dati_ = false;
  stato_ = sorgente_ ? sorgente_->Riavvolgi() : EBADF;
}

bool FileTesto::Riempi() {
  pos_ = fine_ = 0;
  if (!sorgente_) {
    stato_ = EBADF;
    return false;
  }
  const long letti = sorgente_->Leggi(buffer_, sizeof buffer_);
  if (letti < 0) {
    stato_ = static_cast<int>(-letti);
    return false;
  }
  if (letti == 0) {
    fine_dati_ = true;
    return false;
  }
  fine_ = static_cast<std::size_t>(letti);
  return true;
}

int FileTesto::Carattere() {
  if (pos_ == fine_) {
    if (fine_dati_) return -1;
    if (!Riempi()) return fine_dati_ ? -1 : -2;
  }
  // A Ctrl-Z is never consumed, so the data stays ended however often
  // it is asked.
  const char c = buffer_[pos_];
  return c == kCtrlZ ? -1 : static_cast<unsigned char>(c);
}

bool FileTesto::Fine() {
  stato_ = 0;
  return Carattere() < 0;
}

void FileTesto::LeggiRiga(TipoRiga& riga) {
  stato_ = 0;
  riga.Svuota();
  // Whole stretches of the buffer at a time: a line is what comes before
  // the first CR, cut at a Ctrl-Z; the line text keeps what fits of it.
  for (;;) {
    if (pos_ == fine_ && Carattere() < 0) return;  // end of the data, or a failed read
    const char* inizio = buffer_ + pos_;
    const std::size_t disponibili = fine_ - pos_;
    const auto* cr = static_cast<const char*>(std::memchr(inizio, kCR, disponibili));
    const std::size_t tratto = cr ? static_cast<std::size_t>(cr - inizio) : disponibili;
    if (const auto* z = static_cast<const char*>(std::memchr(inizio, kCtrlZ, tratto))) {
      const auto prima = static_cast<std::size_t>(z - inizio);
      riga.Aggiungi(std::string_view(inizio, prima));
      pos_ += prima;
      return;
    }
    riga.Aggiungi(std::string_view(inizio, tratto));
    pos_ += tratto;
    if (cr) {
      Consuma();
      if (Carattere() == kLF) Consuma();
      return;
    }
  }
}

int FileTesto::Stato() {
  const int stato = stato_;
  stato_ = 0;
  return stato;
}
