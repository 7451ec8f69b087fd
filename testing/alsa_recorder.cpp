/*
 * Builds the recorder's configuration as one line around the WAV path.
 */
#include "testing/alsa_recorder.h"

std::string ConfigurazioneRegistratore(const std::string& file_wav) {
  return "pcm.!default { type file; slave.pcm \"null\"; file \"" + file_wav + "\"; format \"wav\" }\n";
}
