/* Runs a program with transparent huge pages switched off for it (the
   setting is inherited across exec), so that its memory comes in 4 KiB
   pages whatever it asks for.

     no_thp PROGRAM [ARG...] */
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) return perror("prctl"), 2;
  execvp(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
