/*
 * A one-shot monotonic timer signals the thread that started it; the handler raises a flag, which
 * the polling call lowers as it arms the next tick.
 */
#include "console/watch.h"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long kIntervalloSorveglianzaNs = 100'000'000;
volatile sig_atomic_t g_sorvegliare = 1;
timer_t g_timer{};
bool g_timer_pronto = false;

}  // namespace

int SegnaleSorveglianza() { return SIGRTMIN; }

void SuSorveglianza(int) { g_sorvegliare = 1; }

void AvviaSorveglianza() {
  sigevent evento{};
  evento.sigev_notify = SIGEV_THREAD_ID;
  evento.sigev_signo = SegnaleSorveglianza();
  evento._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  g_timer_pronto = timer_create(CLOCK_MONOTONIC, &evento, &g_timer) == 0;
  g_sorvegliare = 1;
}

void FermaSorveglianza() {
  if (g_timer_pronto) timer_delete(g_timer);
  // Keeps a second stop from deleting the same timer again.
  g_timer_pronto = false;
}

bool TempoDiSorvegliare() {
  if (!g_sorvegliare) return false;
  if (g_timer_pronto) {
    // Lowered before arming: the other way round, a tick landing in between would be erased and no
    // later one armed.
    g_sorvegliare = 0;
    itimerspec tra{};
    tra.it_value.tv_nsec = kIntervalloSorveglianzaNs;
    timer_settime(g_timer, 0, &tra, nullptr);
  }
  return true;  // without a timer: at every call
}
