#include "data/byte_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/crt.h"
#include "data/path_lookup.h"

namespace {

// How long a named pipe is waited on between two looks at the keyboard.
constexpr int kAttesaTuboMs = 100;

class SorgenteFile : public SorgenteByte {
 public:
  SorgenteFile(int fd, bool tubo, std::string anticipo) : fd_(fd), tubo_(tubo), anticipo_(std::move(anticipo)) {}
  ~SorgenteFile() override { close(fd_); }
  SorgenteFile(const SorgenteFile&) = delete;
  SorgenteFile& operator=(const SorgenteFile&) = delete;

  int Riavvolgi() override { return lseek(fd_, 0, SEEK_SET) < 0 ? errno : 0; }

  long Leggi(char* dove, std::size_t n) override {
    if (!anticipo_.empty() && n > 0) {  // what the wait for the writer took
      const std::size_t k = std::min(n, anticipo_.size());
      std::memcpy(dove, anticipo_.data(), k);
      anticipo_.erase(0, k);
      return static_cast<long>(k);
    }
    // A pipe whose writer is silent: the keyboard is looked at while the
    // bytes are awaited, so that a break ends the wait.
    if (tubo_) {
      pollfd pfd{fd_, POLLIN, 0};
      for (int pronti; (pronti = poll(&pfd, 1, kAttesaTuboMs)) == 0 || (pronti < 0 && errno == EINTR);) Sorveglia();
    }
    for (;;) {
      const ssize_t letti = read(fd_, dove, n);
      if (letti >= 0) return letti;
      if (errno != EINTR) return -errno;
      Sorveglia();  // a device that keeps the read waiting: a break still ends it
    }
  }

 private:
  int fd_;
  bool tubo_;
  std::string anticipo_;
};

// A named pipe opened without waiting (O_NONBLOCK) has yet to get the
// writer that a plain open would wait for: it is waited for here, with a
// look at the keyboard every 100 ms, so that a break ends the wait even
// where no timer can interrupt a blocked open. The writer has come when the
// pipe has bytes, when it has been closed again (POLLHUP), or when a read
// finds the pipe empty but open (EAGAIN). 0 or an errno value.
int AttendiScrittore(int fd, std::string& anticipo) {
  for (;;) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0) return 0;
    char c;
    const ssize_t letti = read(fd, &c, 1);
    if (letti == 1) {
      anticipo.push_back(c);
      return 0;
    }
    if (letti < 0 && errno == EAGAIN) return 0;
    if (letti < 0 && errno != EINTR) return errno;
    Sorveglia();
    poll(&pfd, 1, kAttesaTuboMs);
  }
}

}  // namespace

std::unique_ptr<SorgenteByte> ApriSorgenteFile(const std::string& percorso, int& errore) {
  int fd;
  do {
    Sorveglia();  // a device whose open keeps waiting: a break still ends it
    fd = ApriPercorso(percorso, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errore = errno;
    return nullptr;
  }
  struct stat st {};
  const bool tubo = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  std::string anticipo;
  errore = tubo ? AttendiScrittore(fd, anticipo) : 0;
  // Reads wait as usual from here on.
  if (errore == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) errore = errno;
  if (errore != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<SorgenteFile>(fd, tubo, std::move(anticipo));
}
