#include "console/restore.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sound/sound_process.h"

namespace {

struct Ripristino {
  char byte[kMassimoByteRipristino] = {};
  int fd = -1;
  volatile std::sig_atomic_t lunghezza = 0;
  termios originale{};
  volatile std::sig_atomic_t termios_salvato = 0;
  termios grezzo{};
  volatile std::sig_atomic_t grezzo_salvato = 0;
  // Where the restore and the frames are written: a description of the
  // terminal of the program's own that never blocks, or standard output.
  int uscita = STDOUT_FILENO;
  volatile std::sig_atomic_t uscita_propria = 0;
};

Ripristino g_ripristino;
volatile std::sig_atomic_t g_ridimensionato = 0;
volatile std::sig_atomic_t g_ripreso = 0;
volatile std::sig_atomic_t g_sospensione_possibile = 0;
// The signals blocked when the program started: they stay blocked.
sigset_t g_maschera_iniziale;

// Ctrl-C before raw mode is on: the terminal makes it SIGINT, and it is
// noted here as a break until the console takes the keyboard.
volatile std::sig_atomic_t g_interruzione_precoce = 0;
volatile std::sig_atomic_t g_attesa_precoce = 0;

// How long the restore's bytes may take to reach a terminal that has
// stopped reading (a frozen emulator, a dead link): then they are given up,
// so that a signal that kills ends the program all the same.
constexpr std::int64_t kAttesaRipristinoNs = 300'000'000;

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

int SegnaleSorveglianza() { return SIGRTMIN; }

// The real-time signals end the process by default too; the first one is
// the program's own watch, and sent from elsewhere it only brings the next
// look at the keyboard forward.
template <class F>
void OgniFataleAsincrono(F f) {
  for (const int s : kFataliAsincroni) f(s);
  for (int s = SegnaleSorveglianza() + 1; s <= SIGRTMAX; ++s) f(s);
}

template <class F>
void OgniFatale(F f) {
  OgniFataleAsincrono(f);
  for (const int s : kFataliSincroni) f(s);
}

// Whether the keyboard's terminal is this process's to change: a job in the
// background that changed it would be stopped by SIGTTOU.
bool InPrimoPiano() { return g_ripristino.fd < 0 || tcgetpgrp(g_ripristino.fd) == getpgrp(); }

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
  const int fd = g_ripristino.uscita;
  const bool propria = g_ripristino.uscita_propria != 0;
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
  ScriviEntro(g_ripristino.byte, static_cast<std::size_t>(g_ripristino.lunghezza), OraNs() + kAttesaRipristinoNs);
  if (g_ripristino.termios_salvato) ImpostaTermiosOriginale();
}

void ApriUscitaPropria() {
  if (g_ripristino.uscita_propria) return;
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
  g_ripristino.uscita = fd;
  g_ripristino.uscita_propria = 1;
}

int UscitaTerminale() { return g_ripristino.uscita; }
bool UscitaPropria() { return g_ripristino.uscita_propria != 0; }

sigset_t ConFataliAmmessi() {
  sigset_t maschera;
  pthread_sigmask(SIG_BLOCK, nullptr, &maschera);
  OgniFataleAsincrono([&](int s) {
    if (!sigismember(&g_maschera_iniziale, s)) sigdelset(&maschera, s);
  });
  return maschera;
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
// The keys that came meanwhile stay: a key typed as the program goes on is
// a key like any other.
void Riprendi() {
  RiprendiProcessoSuono();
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
  FermaProcessoSuono();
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

void SuInterruzionePrecoce(int) { g_interruzione_precoce = 1; }

// Every handler holds back every signal handled here, so that none writes
// into the middle of another's restore.
// Made once, as Asincroni: some sixty handlers are installed at start.
const sigset_t& TuttiIGestiti() {
  static const sigset_t insieme = [] {
    sigset_t s = Asincroni();
    for (const int f : kFataliSincroni) sigaddset(&s, f);
    return s;
  }();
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
  // Made once, before any handler is installed (a handler that asks for
  // it then finds it made).
  static const sigset_t insieme = [] {
    sigset_t s;
    sigemptyset(&s);
    OgniFataleAsincrono([&](int f) { sigaddset(&s, f); });
    for (const int f : kAltriAsincroni) sigaddset(&s, f);
    sigaddset(&s, SegnaleSorveglianza());
    return s;
  }();
  return insieme;
}

SegnaliTrattenuti::SegnaliTrattenuti() {
  const sigset_t insieme = Asincroni();
  pthread_sigmask(SIG_BLOCK, &insieme, &prima_);
}

SegnaliTrattenuti::~SegnaliTrattenuti() { pthread_sigmask(SIG_SETMASK, &prima_, nullptr); }

void AttendiInterruzionePrecoce() {
  g_attesa_precoce = 1;
  Installa(SIGINT, SuInterruzionePrecoce, SA_RESTART);
}

bool FineInterruzionePrecoce() {
  if (g_attesa_precoce) {
    g_attesa_precoce = 0;
    Installa(SIGINT, SuSegnaleFatale, SA_RESETHAND);
  }
  const bool interruzione = g_interruzione_precoce != 0;
  g_interruzione_precoce = 0;
  return interruzione;
}

void InstallaGestori() {
  pthread_sigmask(SIG_BLOCK, nullptr, &g_maschera_iniziale);
  // Until raw mode is on, Ctrl-C is still the terminal's SIGINT, and a break.
  OgniFatale([](int s) {
    if (s != SIGINT || !g_attesa_precoce) Installa(s, SuSegnaleFatale, SA_RESETHAND);
  });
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
  g_attesa_precoce = 0;
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  if (g_sospensione_possibile) signal(SIGTSTP, SIG_DFL);
  g_sospensione_possibile = 0;
  if (g_ripristino.uscita_propria) {
    g_ripristino.uscita_propria = 0;
    close(g_ripristino.uscita);
    g_ripristino.uscita = STDOUT_FILENO;
  }
}
