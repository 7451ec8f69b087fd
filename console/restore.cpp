#include "console/restore.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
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
  termios grezzo{};
  volatile std::sig_atomic_t grezzo_salvato = 0;
};

Ripristino g_ripristino;
volatile std::sig_atomic_t g_ridimensionato = 0;
volatile std::sig_atomic_t g_ripreso = 0;
volatile std::sig_atomic_t g_sospensione_possibile = 0;

// The watch of long work: a one-shot timer that raises the flag (and breaks
// a blocked call off), armed again at every look, so that it stops ticking
// by itself once the long work is over.
constexpr long kIntervalloSorveglianzaNs = 100'000'000;
volatile std::sig_atomic_t g_sorvegliare = 1;
timer_t g_timer{};
bool g_timer_pronto = false;

// The signals whose default action ends the process, and that may arrive
// at any moment: the terminal is restored before they end it, and they wait
// while a frame is written, so that none cuts an escape sequence in half.
constexpr int kFataliAsincroni[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The fatal signals that come from the instruction that runs (faults, and
// the traps of a debugger or a syscall filter): the terminal is restored
// before they end the process too, but holding them back would only let the
// kernel kill at once.
constexpr int kFataliSincroni[] = {SIGSYS, SIGTRAP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals that may arrive at any moment, and wait as well.
constexpr int kAltriAsincroni[] = {SIGWINCH, SIGTSTP, SIGCONT};

template <class F>
void OgniFatale(F f) {
  for (const int s : kFataliAsincroni) f(s);
  for (const int s : kFataliSincroni) f(s);
}

int SegnaleSorveglianza() { return SIGRTMIN; }

// Whether the keyboard's terminal is this process's to change: a job in the
// background that changed it would be stopped by SIGTTOU.
bool InPrimoPiano() { return g_ripristino.fd < 0 || tcgetpgrp(g_ripristino.fd) == getpgrp(); }

void ImpostaTermios(const termios& t) {
  while (tcsetattr(g_ripristino.fd, TCSAFLUSH, &t) != 0 && errno == EINTR) {
  }
}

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

void RipristinaTerminale() {
  ScriviTutto(STDOUT_FILENO, g_ripristino.byte, static_cast<std::size_t>(g_ripristino.lunghezza));
  if (g_ripristino.termios_salvato) ImpostaTermios(g_ripristino.originale);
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

bool Ridimensionato() { return g_ridimensionato != 0; }

bool PrelevaRidimensionamento() {
  const bool r = g_ridimensionato != 0;
  g_ridimensionato = 0;
  return r;
}

bool Ripreso() { return g_ripreso != 0; }

bool PrelevaRipresa() {
  const bool r = g_ripreso != 0;
  g_ripreso = 0;
  return r;
}

void Sospendi() {
  if (g_sospensione_possibile) raise(SIGTSTP);  // the handler below does the rest
}

bool TempoDiSorvegliare() {
  if (!g_sorvegliare) return false;
  if (g_timer_pronto) {
    g_sorvegliare = 0;
    itimerspec tra{};
    tra.it_value.tv_nsec = kIntervalloSorveglianzaNs;
    timer_settime(g_timer, 0, &tra, nullptr);
  }
  return true;  // without a timer: at every call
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

// Continued: the program's settings again. A job continued in the
// background is stopped again by this very change (SIGTTOU), before it
// draws anything over the shell, until `fg` continues it once more.
void Riprendi() {
  if (g_ripristino.grezzo_salvato && g_ripristino.termios_salvato) ImpostaTermios(g_ripristino.grezzo);
  g_ripreso = 1;
}

void SuContinuazione(int) {
  const int errno_salvato = errno;
  Riprendi();
  errno = errno_salvato;
}

void GestisciSospensione();

// A stop asked for (Ctrl-Z, or SIGTSTP from elsewhere): the terminal as it
// was found, then the stop itself by the default action, then, continued,
// the program's settings again.
void SuSospensione(int) {
  const int errno_salvato = errno;
  if (InPrimoPiano()) RipristinaTerminale();
  signal(SIGTSTP, SIG_DFL);
  sigset_t sospensione, prima;
  sigemptyset(&sospensione);
  sigaddset(&sospensione, SIGTSTP);
  raise(SIGTSTP);  // pending while the handler holds it back
  pthread_sigmask(SIG_UNBLOCK, &sospensione, &prima);  // stopped here
  pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  GestisciSospensione();
  // A process group without a shell to continue it (orphaned) is not
  // stopped at all: then no SIGCONT comes either.
  Riprendi();
  errno = errno_salvato;
}

void SuSorveglianza(int) { g_sorvegliare = 1; }

// Every handler holds back every signal handled here, so that none writes
// into the middle of another's restore.
sigset_t TuttiIGestiti() {
  sigset_t insieme = Asincroni();
  for (const int s : kFataliSincroni) sigaddset(&insieme, s);
  return insieme;
}

void Installa(int segnale, void (*gestore)(int), int flag) {
  struct sigaction azione {};
  azione.sa_mask = TuttiIGestiti();
  azione.sa_handler = gestore;
  azione.sa_flags = flag;
  sigaction(segnale, &azione, nullptr);
}

void GestisciSospensione() { Installa(SIGTSTP, SuSospensione, SA_RESTART); }

}  // namespace

void ApriDescrittoriStandard() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the one closed.
    const int aperto = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (aperto >= 0 && aperto != fd) close(aperto);
  }
}

sigset_t Asincroni() {
  sigset_t insieme;
  sigemptyset(&insieme);
  for (const int s : kFataliAsincroni) sigaddset(&insieme, s);
  for (const int s : kAltriAsincroni) sigaddset(&insieme, s);
  sigaddset(&insieme, SegnaleSorveglianza());
  return insieme;
}

SegnaliTrattenuti::SegnaliTrattenuti() {
  const sigset_t insieme = Asincroni();
  pthread_sigmask(SIG_BLOCK, &insieme, &prima_);
}

SegnaliTrattenuti::~SegnaliTrattenuti() { pthread_sigmask(SIG_SETMASK, &prima_, nullptr); }

void InstallaGestori() {
  OgniFatale([](int s) { Installa(s, SuSegnaleFatale, SA_RESETHAND); });
  // Other parts of the program read files; a resize or a continuation must
  // not fail them.
  Installa(SIGWINCH, SuRidimensionamento, SA_RESTART);
  Installa(SIGCONT, SuContinuazione, SA_RESTART);
  // A program started with stops ignored (by a shell without job control)
  // keeps them ignored, and Ctrl-Z does nothing.
  struct sigaction prima {};
  sigaction(SIGTSTP, nullptr, &prima);
  if (prima.sa_handler != SIG_IGN) {
    GestisciSospensione();
    g_sospensione_possibile = 1;
  }

  // The watch's tick breaks blocked calls off: no SA_RESTART. It goes to
  // this thread only, the one that does the long work.
  Installa(SegnaleSorveglianza(), SuSorveglianza, 0);
  sigevent evento{};
  evento.sigev_notify = SIGEV_THREAD_ID;
  evento.sigev_signo = SegnaleSorveglianza();
  evento._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  g_timer_pronto = timer_create(CLOCK_MONOTONIC, &evento, &g_timer) == 0;
  g_sorvegliare = 1;
}

void RimuoviGestori() {
  if (g_timer_pronto) timer_delete(g_timer);
  g_timer_pronto = false;
  // A tick already sent is dropped, not left to kill.
  signal(SegnaleSorveglianza(), SIG_IGN);
  signal(SegnaleSorveglianza(), SIG_DFL);
  OgniFatale([](int s) { signal(s, SIG_DFL); });
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  if (g_sospensione_possibile) signal(SIGTSTP, SIG_DFL);
  g_sospensione_possibile = 0;
}
