// festiva4-suono, the sound process (sound_process.h): the program's
// changes of tone come on standard input, a message each, and are played
// through ALSA at their moments. The end of the input is the end of the
// program: the last tone is let end, and so is this process.
#include <sys/socket.h>

#include <cerrno>

#include "console/alsa_tone.h"
#include "console/sound_process.h"

int main() {
  const auto toni = ApriToniAlsa();
  for (;;) {
    MessaggioTono m{};
    const ssize_t n = recv(0, &m, sizeof m, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (static_cast<std::size_t>(n) == sizeof m) toni->Cambia(m.istante, m.hz);
  }
  return 0;
}
