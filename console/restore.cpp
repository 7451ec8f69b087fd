#include "console/restore.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

struct Ripristino {
  char byte[kMassimoByteRipristino] = {};
  int fd = -1;
  volatile std::sig_atomic_t lunghezza = 0;
  termios originale{};
  volatile std::sig_atomic_t termios_salvato = 0;
};

Ripristino g_ripristino;
volatile std::sig_atomic_t g_ridimensionato = 0;

// The signals that kill the process, after the terminal is restored.
constexpr int kSegnaliFatali[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                  SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The signals that may arrive at any moment; they wait while a frame is
// written, so that none cuts an escape sequence in half.
constexpr int kSegnaliAsincroni[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGWINCH};

}  // namespace

void ScriviTutto(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t scritti = write(fd, p, n);
    if (scritti > 0) {
      p += scritti;
      n -= static_cast<std::size_t>(scritti);
    } else if (scritti < 0 && errno == EINTR) {
      continue;
    } else if (scritti < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, -1);
    } else {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

void RipristinaTerminale() {
  ScriviTutto(STDOUT_FILENO, g_ripristino.byte, static_cast<std::size_t>(g_ripristino.lunghezza));
  if (g_ripristino.termios_salvato) tcsetattr(g_ripristino.fd, TCSAFLUSH, &g_ripristino.originale);
}

void SalvaTermios(int fd, const termios& originale) {
  g_ripristino.fd = fd;
  g_ripristino.originale = originale;
  g_ripristino.termios_salvato = 1;
}

void DimenticaTermios() { g_ripristino.termios_salvato = 0; }

void ImpostaByteRipristino(std::string_view b) {
  const SegnaliTrattenuti trattenuti;
  const std::size_t n = std::min(b.size(), sizeof g_ripristino.byte);
  std::memcpy(g_ripristino.byte, b.data(), n);
  g_ripristino.lunghezza = static_cast<std::sig_atomic_t>(n);
}

bool Ridimensionato() { return g_ridimensionato != 0; }

bool PrelevaRidimensionamento() {
  const bool r = g_ridimensionato != 0;
  g_ridimensionato = 0;
  return r;
}

namespace {

void SuSegnaleFatale(int segnale) {
  const int errno_salvato = errno;
  RipristinaTerminale();
  errno = errno_salvato;
  // SA_RESETHAND has put back the default action; the signal is delivered
  // again as soon as the handler returns, and this time it kills.
  raise(segnale);
}

void SuRidimensionamento(int) { g_ridimensionato = 1; }

}  // namespace

sigset_t Asincroni() {
  sigset_t insieme;
  sigemptyset(&insieme);
  for (const int s : kSegnaliAsincroni) sigaddset(&insieme, s);
  return insieme;
}

SegnaliTrattenuti::SegnaliTrattenuti() {
  const sigset_t insieme = Asincroni();
  pthread_sigmask(SIG_BLOCK, &insieme, &prima_);
}

SegnaliTrattenuti::~SegnaliTrattenuti() { pthread_sigmask(SIG_SETMASK, &prima_, nullptr); }

void InstallaGestori() {
  struct sigaction azione {};
  sigemptyset(&azione.sa_mask);
  for (const int s : kSegnaliFatali) sigaddset(&azione.sa_mask, s);
  azione.sa_handler = SuSegnaleFatale;
  azione.sa_flags = SA_RESETHAND;
  for (const int s : kSegnaliFatali) sigaction(s, &azione, nullptr);

  struct sigaction ridimensiona {};
  sigemptyset(&ridimensiona.sa_mask);
  ridimensiona.sa_handler = SuRidimensionamento;
  // Other parts of the program read files; a resize must not fail them.
  ridimensiona.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &ridimensiona, nullptr);
}

void RimuoviGestori() {
  for (const int s : kSegnaliFatali) signal(s, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

