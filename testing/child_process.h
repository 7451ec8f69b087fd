// A piece of a test run in a child process, for what ends the process (an
// exit code, memory run out for good): what the child writes to the pipe it
// is given comes back as text, with how it ended.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Everything `fd` gives until its end.
inline std::string LeggiFinoAllaFine(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;)
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  return out;
}

struct EsitoFiglio {
  bool uscito = false;  // by an exit, with `codice`; else by signal `segnale`
  int codice = -1;
  int segnale = 0;
  std::string testo;  // what it wrote to its pipe
};

// Runs `corpo(fd)` in a child, `fd` the writing end of a pipe; the child
// ends with code 1 should `corpo` return.
template <class Corpo>
EsitoFiglio InUnFiglio(Corpo corpo) {
  EsitoFiglio esito;
  int tubo[2];
  if (pipe(tubo) != 0) return esito;
  const pid_t figlio = fork();
  if (figlio == 0) {
    close(tubo[0]);
    corpo(tubo[1]);
    _exit(1);
  }
  close(tubo[1]);
  if (figlio < 0) {
    close(tubo[0]);
    return esito;
  }
  esito.testo = LeggiFinoAllaFine(tubo[0]);
  close(tubo[0]);
  int stato = 0;
  while (waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
  }
  esito.uscito = WIFEXITED(stato);
  esito.codice = esito.uscito ? WEXITSTATUS(stato) : -1;
  esito.segnale = WIFSIGNALED(stato) ? WTERMSIG(stato) : 0;
  return esito;
}
