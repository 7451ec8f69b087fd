#include "console/restore.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "console/descriptors.h"
#include "console/signals.h"

namespace {

struct Ripristino {
  char byte[kMassimoByteRipristino] = {};
  int fd = -1;
  volatile std::sig_atomic_t lunghezza = 0;
  termios originale{};
  volatile std::sig_atomic_t termios_salvato = 0;
  termios grezzo{};
  volatile std::sig_atomic_t grezzo_salvato = 0;
};

Ripristino g_ripristino;

// How long the restore's bytes may take to reach a terminal that has
// stopped reading (a frozen emulator, a dead link): then they are given up,
// so that a signal that kills ends the program all the same.
constexpr std::int64_t kAttesaRipristinoNs = 300'000'000;

// Set at once: TCSADRAIN and TCSAFLUSH wait until the terminal has taken
// every byte written, which a terminal that reads no more never does.
void ImpostaTermios(const termios& t) {
  while (tcsetattr(g_ripristino.fd, TCSANOW, &t) != 0 && errno == EINTR) {
  }
}

// The terminal's own settings again; what was typed for the program and not
// read goes with it, rather than to the shell.
void ImpostaTermiosOriginale() {
  tcflush(g_ripristino.fd, TCIFLUSH);
  ImpostaTermios(g_ripristino.originale);
}

std::int64_t OraNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The restore's bytes, given up at `scadenza`. Written only when poll says
// there is room: on the program's own description a write then takes what
// fits; on standard output, which blocks, one byte at a time, since a
// larger write could wait for room that never comes.
void ScriviEntro(const char* p, std::size_t n, std::int64_t scadenza) {
  const int fd = UscitaTerminale();
  const bool propria = UscitaPropria();
  while (n > 0) {
    const std::int64_t resto = scadenza - OraNs();
    if (resto <= 0) return;
    pollfd pfd{fd, POLLOUT, 0};
    const int pronti = poll(&pfd, 1, static_cast<int>(std::max<std::int64_t>(1, resto / 1'000'000)));
    if (pronti < 0 && errno != EINTR) return;
    if (pronti <= 0) continue;
    if ((pfd.revents & POLLOUT) == 0) return;  // the terminal is gone
    const ssize_t scritti = write(fd, p, propria ? n : 1);
    if (scritti > 0) {
      p += scritti;
      n -= static_cast<std::size_t>(scritti);
    } else if (scritti < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

}  // namespace

void RipristinaTerminale() {
  ScriviEntro(g_ripristino.byte, static_cast<std::size_t>(g_ripristino.lunghezza), OraNs() + kAttesaRipristinoNs);
  if (g_ripristino.termios_salvato) ImpostaTermiosOriginale();
}

void SalvaTermios(int fd, const termios& originale) {
  g_ripristino.fd = fd;
  g_ripristino.originale = originale;
  g_ripristino.termios_salvato = 1;
}

void SalvaTermiosGrezzo(const termios& grezzo) {
  g_ripristino.grezzo = grezzo;
  g_ripristino.grezzo_salvato = 1;
}

void DimenticaTermios() {
  g_ripristino.termios_salvato = 0;
  g_ripristino.grezzo_salvato = 0;
}

void ImpostaByteRipristino(std::string_view b) {
  const SegnaliTrattenuti trattenuti;
  const std::size_t n = std::min(b.size(), sizeof g_ripristino.byte);
  std::memcpy(g_ripristino.byte, b.data(), n);
  g_ripristino.lunghezza = static_cast<std::sig_atomic_t>(n);
}

bool TerminaleInPrimoPiano() { return g_ripristino.fd < 0 || tcgetpgrp(g_ripristino.fd) == getpgrp(); }

void ReimpostaTermiosGrezzo() {
  if (g_ripristino.grezzo_salvato && g_ripristino.termios_salvato) ImpostaTermios(g_ripristino.grezzo);
}
