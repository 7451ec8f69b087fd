/* Times a program to its first page, as a user at a terminal sees it.

     first_page TEXT PROGRAM [ARG...]

   Starts PROGRAM in a new 80x25 pseudo-terminal, answers its cursor
   position queries as a terminal does, and reads what it writes until TEXT
   appears in its output (the page prompt). Then it reads the program's peak
   memory, kills it and prints one line:

     <seconds from the start to TEXT> <peak resident KiB>

   The time runs from just before the program is started to the moment the
   bytes holding TEXT have been read, so it includes everything a user waits
   for: start-up, reading the whole file, the list, the first frame.

     first_page --exit PROGRAM [ARG...]

   times PROGRAM to its exit instead, without a terminal, its output thrown
   away, and prints the same line; that is how the plain reading loop it is
   compared with is timed. Exit status 0, or 1 when TEXT never came (the
   program ended first or 60 seconds passed).

     first_page --record FILE TEXT PROGRAM [ARG...]

   times it to TEXT as the first form does and also keeps in FILE every
   byte it wrote up to then, for a program that only writes them again. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* VmHWM of a running process, in KiB; 0 when it cannot be read. */
static long PeakKib(pid_t pid) {
  char path[64], line[256];
  long kib = 0;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  while (fgets(line, sizeof line, f) != NULL)
    if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  fclose(f);
  return kib;
}

static int ToExit(char** argv) {
  const double start = Seconds();
  const pid_t pid = fork();
  if (pid < 0) return perror("fork"), 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) return perror("wait4"), 2;
  const double elapsed = Seconds() - start;
  printf("%.6f %ld\n", elapsed, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

static FILE* record = NULL; /* --record: where the bytes read go */

static int ToText(const char* text, char** argv) {
  const size_t text_len = strlen(text);
  struct winsize size = {.ws_row = 25, .ws_col = 80};
  int master = -1;
  const double start = Seconds();
  const pid_t pid = forkpty(&master, NULL, NULL, &size);
  if (pid < 0) return perror("forkpty"), 2;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 0);
    execvp(argv[0], argv);
    _exit(127);
  }
  /* What has been read, less what can no longer be part of a match: the
     end of the previous read is kept so that TEXT split across two reads
     is still found. */
  static char seen[1 << 16];
  size_t kept = 0;
  int found = 0;
  double elapsed = 0;
  while (!found) {
    struct pollfd p = {.fd = master, .events = POLLIN};
    const int ready = poll(&p, 1, 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(master, seen + kept, sizeof seen - kept - 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break; /* the program ended */
    if (record != NULL) fwrite(seen + kept, 1, (size_t)n, record);
    const size_t end = kept + (size_t)n;
    seen[end] = '\0';
    if (memmem(seen, end, text, text_len) != NULL) {
      elapsed = Seconds() - start;
      found = 1;
      break;
    }
    /* A terminal answers "where is the cursor?" (DSR 6); the program waits
       a moment for the answer. */
    if (memmem(seen, end, "\x1b[6n", 4) != NULL) {
      static const char answer[] = "\x1b[25;1R";
      if (write(master, answer, sizeof answer - 1) < 0) break;
      memset(seen, 0, end);
      kept = 0;
      continue;
    }
    const size_t tail = text_len > 4 ? text_len : 4;
    kept = end < tail ? end : tail;
    memmove(seen, seen + end - kept, kept);
  }
  const long peak = found ? PeakKib(pid) : 0;
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  close(master);
  if (!found) {
    fprintf(stderr, "first_page: \"%s\" never came from %s\n", text, argv[0]);
    return 1;
  }
  printf("%.6f %ld\n", elapsed, peak);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first_page [--record FILE] TEXT PROGRAM [ARG...] | first_page --exit PROGRAM [ARG...]\n");
    return 2;
  }
  if (strcmp(argv[1], "--exit") == 0) return ToExit(argv + 2);
  if (strcmp(argv[1], "--record") == 0) {
    if (argc < 5 || (record = fopen(argv[2], "wb")) == NULL) return perror(argv[2]), 2;
    const int status = ToText(argv[3], argv + 4);
    return fclose(record) == 0 ? status : 2;
  }
  return ToText(argv[1], argv + 2);
}
