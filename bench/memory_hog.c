/* Another large process: takes N MiB (default 1536), writes every page of
   it and exits, so that the memory a next process is given has just been
   let go by this one.

     memory_hog [MIB] */
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? strtoul(argv[1], NULL, 10) : 1536;
  char* m = malloc(mib << 20);
  if (m == NULL) return 1;
  memset(m, 1, mib << 20);
  return m[mib] == 1 ? 0 : 1;
}
