#include "console/restore.h"

#include <fcntl.h>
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

}  // namespace
