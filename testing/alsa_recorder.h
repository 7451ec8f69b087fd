// The sound tests' recorder: an ALSA configuration (the text of an
// .asoundrc) whose default device is the file plugin over the null device,
// so that what a sound card would have played is written to a WAV file.
#pragma once

#include <string>

std::string ConfigurazioneRegistratore(const std::string& file_wav);
