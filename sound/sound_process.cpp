#include "sound/sound_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sound/alsa_tone.h"
#include "sound/sound_clock.h"

extern char** environ;

namespace {

// The name ps and top show for the sound process.
constexpr const char* kNome = "festiva4-suono";
// Names the socket the sound process gets on its standard input, as
// "device:inode".
constexpr const char* kVariabile = "FESTIVA4_PROCESSO_SUONO";
// How long the end waits for the sound process to let its last tone end
// (its own wait for the device is 100 ms); a device that hangs does not
// hold up the end of the program.
constexpr int kAttesaFineMs = 150;

// How often the sound process looks whether the program is stopped, while
// a tone sounds.
constexpr int kGuardiaMs = 5;

// The one sound process there is, for the signal handlers.
volatile std::sig_atomic_t g_processo = 0;

std::string Identita(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Whether the program is stopped: by a SIGSTOP from elsewhere, say, which
// none of its handlers sees, so that it cannot stop its sound process.
bool ProgrammaFermo(pid_t programma) {
  char percorso[48];
  std::snprintf(percorso, sizeof percorso, "/proc/%d/stat", static_cast<int>(programma));
  const int fd = open(percorso, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stato[512];
  const ssize_t n = read(fd, stato, sizeof stato - 1);
  close(fd);
  if (n <= 0) return false;
  const std::string_view riga(stato, static_cast<std::size_t>(n));
  const std::size_t chiusa = riga.rfind(')');  // the name may hold anything
  return chiusa != std::string_view::npos && chiusa + 2 < riga.size() &&
         (riga[chiusa + 2] == 'T' || riga[chiusa + 2] == 't');
}

class GeneratoreInProcesso : public GeneratoreToni {
 public:
  explicit GeneratoreInProcesso(const char* programma) : programma_(programma) {}

  ~GeneratoreInProcesso() override {
    if (processo_.socket < 0) return;
    // The end of the changes: the sound process lets the last tone end and
    // closes its side, which the wait below sees.
    shutdown(processo_.socket, SHUT_WR);
    pollfd pfd{processo_.socket, POLLIN, 0};
    const std::int64_t scadenza = OrologioSuono() + std::int64_t{kAttesaFineMs} * kNsSuonoAlMs;
    for (;;) {
      const std::int64_t resto = scadenza - OrologioSuono();
      if (resto <= 0) {
        kill(processo_.pid, SIGKILL);
        break;
      }
      const int pronti = poll(&pfd, 1, static_cast<int>((resto + kNsSuonoAlMs - 1) / kNsSuonoAlMs));
      if (pronti > 0) {
        MessaggioTono m;
        if (recv(processo_.socket, &m, sizeof m, MSG_DONTWAIT) <= 0) break;  // closed: done
      } else if (pronti < 0 && errno != EINTR) {
        kill(processo_.pid, SIGKILL);
        break;
      }
    }
    g_processo = 0;
    while (waitpid(processo_.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(processo_.socket);
  }

  void Suona(std::uint16_t hz) override {
    if (!Udibile(hz)) return;
    // The moment of the call, not of the end of starting the process.
    const std::int64_t istante = OrologioSuono();
    if (!avviato_) {
      avviato_ = true;
      processo_ = AvviaProcessoSuono(programma_);
      if (processo_.socket >= 0) g_processo = processo_.pid;
    }
    Invia(istante, hz);
  }

  void Silenzio() override {
    if (avviato_) Invia(OrologioSuono(), 0);
  }

 private:
  void Invia(std::int64_t istante, std::uint16_t hz) {
    if (processo_.socket < 0) return;
    // Never waits and never raises SIGPIPE: a sound process that is gone,
    // or that has thousands of changes still to take, leaves the tones
    // silent and the program as it is.
    const MessaggioTono m{istante, hz};
    send(processo_.socket, &m, sizeof m, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  const char* programma_;
  bool avviato_ = false;
  ProcessoSuono processo_;
};

}  // namespace

ProcessoSuono AvviaProcessoSuono(const char* programma) {
  int coppia[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, coppia) != 0) return {};
  struct stat st {};
  fstat(coppia[1], &st);
  // The environment as it is (ALSA reads HOME and its own variables), with
  // the name of the socket; one left over from elsewhere is dropped.
  const std::string segno = std::string(kVariabile) + "=" + Identita(st);
  std::vector<char*> ambiente;
  const std::string prefisso = std::string(kVariabile) + "=";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, prefisso.size()) != prefisso) ambiente.push_back(*e);
  }
  ambiente.push_back(const_cast<char*>(segno.c_str()));
  ambiente.push_back(nullptr);
  // Its changes come on its standard input; nothing of it reaches the
  // terminal, and it holds no other descriptor of the program.
  posix_spawn_file_actions_t azioni;
  posix_spawnattr_t attributi;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_adddup2(&azioni, coppia[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&azioni, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&azioni, STDERR_FILENO + 1);
  posix_spawnattr_init(&attributi);
  // The program holds some signals back at times, and may ignore some; the
  // sound process starts with none held and every one as by default.
  sigset_t nessuno, tutti;
  sigemptyset(&nessuno);
  sigfillset(&tutti);
  posix_spawnattr_setsigmask(&attributi, &nessuno);
  posix_spawnattr_setsigdefault(&attributi, &tutti);
  posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(kNome), nullptr};
  pid_t pid = 0;
  const int errore = posix_spawn(&pid, programma, &azioni, &attributi, argv, ambiente.data());
  posix_spawnattr_destroy(&attributi);
  posix_spawn_file_actions_destroy(&azioni);
  close(coppia[1]);
  if (errore != 0) {
    close(coppia[0]);
    return {};
  }
  return {coppia[0], pid};
}

std::unique_ptr<GeneratoreToni> ApriGeneratoreInProcesso(const char* programma) {
  return std::make_unique<GeneratoreInProcesso>(programma);
}

std::unique_ptr<GeneratoreToni> ApriGeneratoreAudio() { return ApriGeneratoreInProcesso(); }

bool AvviatoComeProcessoSuono() {
  const char* segno = std::getenv(kVariabile);
  if (segno == nullptr) return false;
  struct stat st {};
  return fstat(STDIN_FILENO, &st) == 0 && S_ISSOCK(st.st_mode) && Identita(st) == segno;
}

int EseguiProcessoSuono() {
  unsetenv(kVariabile);
  prctl(PR_SET_NAME, kNome);
  const auto toni = ApriToniAlsa();
  const pid_t programma = getppid();
  std::uint16_t chiesto = 0;  // the tone the program asked for last
  bool zitto = false;         // silenced while the program is stopped
  for (;;) {
    if (chiesto != 0) {
      // A tone sounds: it must not sound on while the program is stopped,
      // and sounds again when the program goes on.
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      const int pronti = poll(&pfd, 1, kGuardiaMs);
      if (pronti < 0 && errno != EINTR) break;
      if (pronti <= 0) {
        const bool fermo = ProgrammaFermo(programma);
        if (fermo != zitto) toni->Cambia(OrologioSuono(), fermo ? 0 : chiesto);
        zitto = fermo;
        continue;
      }
    }
    MessaggioTono m{};
    const ssize_t n = recv(STDIN_FILENO, &m, sizeof m, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program's side is closed: the end
    if (static_cast<std::size_t>(n) != sizeof m) continue;
    chiesto = m.hz;
    zitto = false;
    toni->Cambia(m.istante, m.hz);
  }
  return 0;
}

void FermaProcessoSuono() {
  if (g_processo != 0) kill(g_processo, SIGSTOP);
}

void RiprendiProcessoSuono() {
  if (g_processo != 0) kill(g_processo, SIGCONT);
}
