#include "console/terminal_system.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/clock.h"
#include "console/descriptors.h"
#include "console/signals.h"

namespace {

constexpr int kTastiera = STDIN_FILENO;
constexpr int kSchermo = STDOUT_FILENO;

}  // namespace

SistemaTerminale& SistemaReale() {
  static SistemaTerminale sistema;
  return sistema;
}

std::int64_t SistemaTerminale::Adesso() { return OrologioAdesso(); }
void SistemaTerminale::DormiFinoA(std::int64_t istante) { ::DormiFinoA(istante); }
long SistemaTerminale::ScriviUscita(const char* byte, std::size_t n) {
  if (UscitaPropria()) return write(UscitaTerminale(), byte, n);  // never blocks
  // Standard output blocks while the terminal takes no more: the signals
  // that kill may end the program meanwhile.
  const sigset_t ammessi = ConFataliAmmessi();
  sigset_t prima;
  pthread_sigmask(SIG_SETMASK, &ammessi, &prima);
  const long scritti = write(kSchermo, byte, n);
  const int errno_salvato = errno;
  pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  errno = errno_salvato;
  return scritti;
}

bool SistemaTerminale::AttendiScrivibile(bool tastiera) {
  // A terminal that has stopped reading may never make room: the signals
  // that kill are let through while the frame waits.
  pollfd pfd[2] = {{UscitaTerminale(), POLLOUT, 0}, {kTastiera, POLLIN, 0}};
  const sigset_t ammessi = ConFataliAmmessi();
  for (nfds_t quanti = tastiera ? 2 : 1;; quanti = 1) {
    if (ppoll(pfd, quanti, nullptr, &ammessi) < 0 || pfd[0].revents != 0) return true;
    if ((pfd[1].revents & POLLIN) != 0) return false;
    // The keyboard is gone (a hang-up without data): the output alone.
  }
}

int SistemaTerminale::AttendiTastiera(std::int64_t attesa_ns) {
  pollfd pfd{kTastiera, POLLIN, 0};
  // A look without a wait (before every output) has nothing to be woken
  // from: one call.
  if (attesa_ns == 0) return ::Ridimensionato() || ::Ripreso() ? 0 : poll(&pfd, 1, 0);
  // A resize or a continuation must wake the wait, even one that comes
  // just before it starts: held back until ppoll lets it through.
  sigset_t risveglio, prima;
  sigemptyset(&risveglio);
  sigaddset(&risveglio, SIGWINCH);
  sigaddset(&risveglio, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &risveglio, &prima);
  int pronti = 0;
  if (!::Ridimensionato() && !::Ripreso()) {
    const std::int64_t ns = std::max<std::int64_t>(attesa_ns, 0);
    const timespec attesa{static_cast<time_t>(ns / kNsAlSecondo), static_cast<long>(ns % kNsAlSecondo)};
    pronti = ppoll(&pfd, 1, attesa_ns < 0 ? nullptr : &attesa, &prima);
  }
  pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  return pronti;
}

long SistemaTerminale::Leggi(char* byte, std::size_t n) { return read(kTastiera, byte, n); }

bool SistemaTerminale::TastieraTerminale(termios& impostazioni) {
  return isatty(kTastiera) == 1 && tcgetattr(kTastiera, &impostazioni) == 0;
}

void SistemaTerminale::ImpostaTastiera(const termios& impostazioni) {
  tcsetattr(kTastiera, TCSAFLUSH, &impostazioni);
}

bool SistemaTerminale::SchermoTerminale() { return isatty(kSchermo) == 1; }

bool SistemaTerminale::Misura(int& righe, int& colonne) {
  winsize ws{};
  if (ioctl(kSchermo, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  righe = ws.ws_row;
  colonne = ws.ws_col;
  return true;
}

const char* SistemaTerminale::Term() { return std::getenv("TERM"); }
