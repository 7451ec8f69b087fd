/* The yardstick of a start-up: a C program, linked against the shared C
   library as Debian's programs are, that does what the first page needs of
   the system and nothing else. It reads a recorded first frame from
   a file, puts the terminal in raw mode, writes the frame in one write and
   waits to be killed.

     c_frame FRAME_FILE

   Built by bench/start_up.sh (cc -O2, dynamically linked), which times it
   to the frame's
   last word beside the program that wrote the frame. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static char frame[1 << 16];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, frame, sizeof frame);
  close(fd);
  if (n <= 0) return 1;
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
  }
  if (write(STDOUT_FILENO, frame, (size_t)n) != n) return 1;
  pause();
  return 0;
}
