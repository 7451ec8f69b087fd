/* The yardstick for reading a birthday file: the plainest C loop over its
   lines, as fast as the C library reads a text file.

     fgets_loop FILE

   prints the number of lines. */
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fgets_loop FILE\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "r");
  if (f == NULL) {
    perror(argv[1]);
    return 1;
  }
  char line[256];
  long lines = 0;
  while (fgets(line, sizeof line, f) != NULL) ++lines;
  fclose(f);
  printf("%ld\n", lines);
  return 0;
}
