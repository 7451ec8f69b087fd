#include "console/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "console/descriptors.h"
#include "console/restore.h"
#include "console/watch.h"
#include "sound/sound_process.h"

namespace {

volatile std::sig_atomic_t g_ridimensionato = 0;
volatile std::sig_atomic_t g_ripreso = 0;
volatile std::sig_atomic_t g_sospensione_possibile = 0;
// The signals blocked when the program started: they stay blocked.
sigset_t g_maschera_iniziale;

// Ctrl-C before raw mode is on: the terminal makes it SIGINT, and it is
// noted here as a break until the console takes the keyboard.
volatile std::sig_atomic_t g_interruzione_precoce = 0;
volatile std::sig_atomic_t g_attesa_precoce = 0;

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
  ReimpostaTermiosGrezzo();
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
  if (TerminaleInPrimoPiano()) RipristinaTerminale();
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

sigset_t ConFataliAmmessi() {
  sigset_t maschera;
  pthread_sigmask(SIG_BLOCK, nullptr, &maschera);
  OgniFataleAsincrono([&](int s) {
    if (!sigismember(&g_maschera_iniziale, s)) sigdelset(&maschera, s);
  });
  return maschera;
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
  if (g_sospensione_possibile) raise(SIGTSTP);  // the handler does the rest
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
  // The watch's tick breaks blocked calls off: no SA_RESTART.
  Installa(SegnaleSorveglianza(), SuSorveglianza, 0);
  AvviaSorveglianza();
}

void RimuoviGestori() {
  FermaSorveglianza();
  // A tick already sent is dropped, not left to kill.
  signal(SegnaleSorveglianza(), SIG_IGN);
  signal(SegnaleSorveglianza(), SIG_DFL);
  OgniFatale([](int s) { signal(s, SIG_DFL); });
  g_attesa_precoce = 0;
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  if (g_sospensione_possibile) signal(SIGTSTP, SIG_DFL);
  g_sospensione_possibile = 0;
  ChiudiUscitaPropria();
}
