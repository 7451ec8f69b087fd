#include "console/sound_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/clock.h"
#include "console/restore.h"

extern char** environ;

namespace {

constexpr std::string_view kNome = "festiva4-suono";
// How long the end waits for the sound process to let its last tone end
// (its own wait for the device is 100 ms); a device that hangs does not
// hold up the end of the program.
constexpr int kAttesaFineMs = 150;

bool Eseguibile(const std::string& percorso) {
  struct stat st {};
  return stat(percorso.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(percorso.c_str(), X_OK) == 0;
}

class GeneratoreInProcesso : public GeneratoreToni {
 public:
  explicit GeneratoreInProcesso(std::string programma) : programma_(std::move(programma)) {}

  ~GeneratoreInProcesso() override {
    if (socket_ < 0) return;
    // The end of the changes: the sound process lets the last tone end and
    // closes its side, which the wait below sees.
    shutdown(socket_, SHUT_WR);
    pollfd pfd{socket_, POLLIN, 0};
    const std::int64_t scadenza = OrologioAdesso() + std::int64_t{kAttesaFineMs} * kNsAlMs;
    for (;;) {
      const std::int64_t resto = scadenza - OrologioAdesso();
      if (resto <= 0) {
        kill(processo_, SIGKILL);
        break;
      }
      const int pronti = poll(&pfd, 1, static_cast<int>((resto + kNsAlMs - 1) / kNsAlMs));
      if (pronti > 0) {
        MessaggioTono m;
        if (recv(socket_, &m, sizeof m, MSG_DONTWAIT) <= 0) break;  // closed: done
      } else if (pronti < 0 && errno != EINTR) {
        kill(processo_, SIGKILL);
        break;
      }
    }
    ProcessoSuono(0);
    while (waitpid(processo_, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(socket_);
  }

  void Suona(std::uint16_t hz) override {
    if (!Udibile(hz)) return;
    // The moment of the call, not of the end of starting the process.
    const std::int64_t istante = OrologioAdesso();
    if (!avviato_) Avvia();
    Invia(istante, hz);
  }

  void Silenzio() override {
    if (avviato_) Invia(OrologioAdesso(), 0);
  }

 private:
  void Avvia() {
    avviato_ = true;
    if (programma_.empty()) programma_ = ProgrammaSuono();
    if (programma_.empty()) return;
    int coppia[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, coppia) != 0) return;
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
    // The program holds some signals back at times; the sound process
    // starts with none held.
    sigset_t nessuno;
    sigemptyset(&nessuno);
    posix_spawnattr_setsigmask(&attributi, &nessuno);
    posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(kNome.data()), nullptr};
    pid_t pid = 0;
    const int errore = posix_spawn(&pid, programma_.c_str(), &azioni, &attributi, argv, environ);
    posix_spawnattr_destroy(&attributi);
    posix_spawn_file_actions_destroy(&azioni);
    close(coppia[1]);
    if (errore != 0) {
      close(coppia[0]);
      return;
    }
    socket_ = coppia[0];
    processo_ = pid;
    ProcessoSuono(pid);
  }

  void Invia(std::int64_t istante, std::uint16_t hz) {
    if (socket_ < 0) return;
    // Never waits and never raises SIGPIPE: a sound process that is gone,
    // or that has thousands of changes still to take, leaves the tones
    // silent and the program as it is.
    const MessaggioTono m{istante, hz};
    send(socket_, &m, sizeof m, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  std::string programma_;
  bool avviato_ = false;
  int socket_ = -1;
  pid_t processo_ = 0;
};

}  // namespace

std::string ProgrammaSuono() {
  char percorso[4096];
  const ssize_t n = readlink("/proc/self/exe", percorso, sizeof percorso);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof percorso) return {};
  const std::string_view programma(percorso, static_cast<std::size_t>(n));
  const std::size_t barra = programma.rfind('/');
  if (barra == std::string_view::npos) return {};
  const std::string cartella(programma.substr(0, barra));
  for (const std::string& candidato :
       {cartella + "/" + std::string(kNome), cartella + "/../libexec/festiva4/" + std::string(kNome)}) {
    if (Eseguibile(candidato)) return candidato;
  }
  return {};
}

std::unique_ptr<GeneratoreToni> ApriGeneratoreInProcesso(std::string programma) {
  return std::make_unique<GeneratoreInProcesso>(std::move(programma));
}

std::unique_ptr<GeneratoreToni> ApriGeneratoreAudio() { return ApriGeneratoreInProcesso(); }
