#include "console/descriptors.h"
#include "console/restore.h"
#include "console/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

bool EIlDispositivoNullo(int fd) {
  struct stat aperto {}, nullo {};
  return fstat(fd, &aperto) == 0 && stat("/dev/null", &nullo) == 0 && aperto.st_rdev == nullo.st_rdev &&
         S_ISCHR(aperto.st_mode);
}

// In a child process, so that the test's own descriptors stay as they are.
TEST(DescrittoriStandard, ThoseClosedAtStartAreOpenedOnTheNullDeviceTheOthersKept) {
  const pid_t figlio = fork();
  ASSERT_GE(figlio, 0);
  if (figlio == 0) {
    struct stat uscita_prima {};
    fstat(STDOUT_FILENO, &uscita_prima);
    close(STDIN_FILENO);
    close(STDERR_FILENO);
    ApriDescrittoriStandard();
    struct stat uscita_dopo {};
    fstat(STDOUT_FILENO, &uscita_dopo);
    // Standard error for writing, as standard output would be.
    const bool giusti = EIlDispositivoNullo(STDIN_FILENO) && EIlDispositivoNullo(STDERR_FILENO) &&
                        (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                        (fcntl(STDERR_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY &&
                        uscita_prima.st_ino == uscita_dopo.st_ino && uscita_prima.st_dev == uscita_dopo.st_dev;
    // A closed input reads as an input at its end.
    char c;
    _exit(giusti && read(STDIN_FILENO, &c, 1) == 0 ? 0 : 1);
  }
  int stato = 0;
  ASSERT_EQ(waitpid(figlio, &stato, 0), figlio);
  ASSERT_TRUE(WIFEXITED(stato));
  EXPECT_EQ(WEXITSTATUS(stato), 0);
}

// A terminal that reads no more (its buffer full): the restore gives its
// bytes up and puts the settings back, rather than wait for ever, whether
// it writes on the program's own description of the terminal or, when
// there is none, on standard output itself. In a child process whose
// standard output is a pseudo-terminal nobody reads.
TEST(RipristinoSuTerminaleFermo, TheRestoreGivesUpItsBytesAndPutsTheSettingsBack) {
  for (const bool propria : {true, false}) {
    SCOPED_TRACE(propria ? "the program's own description" : "standard output");
    const pid_t figlio = fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
      int master = -1, slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(10);
      termios originale{};
      tcgetattr(slave, &originale);
      termios grezzo = originale;
      cfmakeraw(&grezzo);
      tcsetattr(slave, TCSANOW, &grezzo);
      dup2(slave, STDOUT_FILENO);
      SalvaTermios(slave, originale);
      if (propria) {
        ApriUscitaPropria();
        if (!UscitaPropria()) _exit(11);
      }
      const int riempi = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY);
      char blocco[4096];
      std::memset(blocco, 'x', sizeof blocco);
      // Filled, and filled again once the terminal's side has moved what it
      // takes into its own buffer.
      for (int volta = 0; volta < 5; ++volta) {
        for (std::size_t n = sizeof blocco; n > 0; n /= 2)
          while (write(riempi, blocco, n) > 0) {
          }
        usleep(20'000);
      }
      ImpostaByteRipristino("\x1b[0m\x1b[?25h");
      const auto inizio = std::chrono::steady_clock::now();
      RipristinaTerminale();
      const auto durata = std::chrono::steady_clock::now() - inizio;
      termios dopo{};
      tcgetattr(slave, &dopo);
      const bool rimessi = dopo.c_lflag == originale.c_lflag && dopo.c_oflag == originale.c_oflag &&
                           dopo.c_iflag == originale.c_iflag;
      _exit(!rimessi ? 12 : durata > std::chrono::seconds(2) ? 13 : 0);
    }
    // A restore that waits for the terminal would never end.
    int stato = 0;
    pid_t finito = 0;
    for (int k = 0; k < 500 && finito == 0; ++k) {
      finito = waitpid(figlio, &stato, WNOHANG);
      if (finito == 0) usleep(10'000);
    }
    if (finito == 0) {
      kill(figlio, SIGKILL);
      waitpid(figlio, &stato, 0);
      FAIL() << "the restore still waits after 5 s";
    }
    ASSERT_TRUE(WIFEXITED(stato));
    EXPECT_EQ(WEXITSTATUS(stato), 0);
  }
}

// Ctrl-C before raw mode is the terminal's SIGINT: from the program's first
// instruction it is noted as a break, even once the console has put its
// handlers in place, until raw mode is on; then SIGINT kills again (after
// the restore). In a child process, which the last SIGINT ends.
TEST(InterruzionePrecoce, SigintBeforeRawModeIsNotedAndAfterItKills) {
  const pid_t figlio = fork();
  ASSERT_GE(figlio, 0);
  if (figlio == 0) {
    AttendiInterruzionePrecoce();
    InstallaGestori();
    raise(SIGINT);
    raise(SIGINT);  // two Ctrl-C are one break
    if (!FineInterruzionePrecoce()) _exit(1);
    if (FineInterruzionePrecoce()) _exit(2);  // taken once
    raise(SIGINT);
    _exit(3);
  }
  int stato = 0;
  ASSERT_EQ(waitpid(figlio, &stato, 0), figlio);
  ASSERT_FALSE(WIFEXITED(stato)) << "exit code " << WEXITSTATUS(stato);
  ASSERT_TRUE(WIFSIGNALED(stato));
  EXPECT_EQ(WTERMSIG(stato), SIGINT);
}

}  // namespace
