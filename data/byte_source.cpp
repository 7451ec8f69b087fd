#include "data/byte_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/crt.h"

namespace {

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
      Sorveglia();  // a pipe whose writer is silent: a break still ends the wait
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<SorgenteByte> ApriSorgenteFile(const std::string& percorso, int& errore) {
  int fd;
  do {
    Sorveglia();  // a named pipe without a writer blocks the open until a break
    fd = open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errore = errno;
    return nullptr;
  }
  errore = 0;
  return std::make_unique<SorgenteFile>(fd);
}
