#include "console/descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {

int g_uscita = STDOUT_FILENO;
volatile std::sig_atomic_t g_uscita_propria = 0;

}  // namespace

void AttendiSpazio(int fd) {
  pollfd pfd{fd, POLLOUT, 0};
  poll(&pfd, 1, -1);
}

bool ScriviTutto(int fd, const char* p, std::size_t n) {
  return ScriviTuttoCon(
      p, n, [fd](const char* q, std::size_t m) { return static_cast<long>(write(fd, q, m)); },
      [fd] { AttendiSpazio(fd); });
}

void ApriDescrittoriStandard() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the one closed.
    const int aperto = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (aperto >= 0 && aperto != fd) close(aperto);
  }
}

void ApriUscitaPropria() {
  if (g_uscita_propria) return;
  // The same terminal opened again: O_NONBLOCK on standard output's own
  // description would reach the shell and every job that shares it.
  const int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat propria {}, uscita {};
  if (fstat(fd, &propria) != 0 || fstat(STDOUT_FILENO, &uscita) != 0 || !S_ISCHR(propria.st_mode) ||
      propria.st_rdev != uscita.st_rdev) {
    close(fd);
    return;
  }
  g_uscita = fd;
  g_uscita_propria = 1;
}

void ChiudiUscitaPropria() {
  if (!g_uscita_propria) return;
  g_uscita_propria = 0;
  close(g_uscita);
  g_uscita = STDOUT_FILENO;
}

int UscitaTerminale() { return g_uscita; }
bool UscitaPropria() { return g_uscita_propria != 0; }
