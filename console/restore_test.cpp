#include "console/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const bool giusti = EIlDispositivoNullo(STDIN_FILENO) && EIlDispositivoNullo(STDERR_FILENO) &&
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
