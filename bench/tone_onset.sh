#!/bin/bash
# The first tone's moment after the program asks for it, its sound process
# started for it, and the beep's lengths (7, 13, 20 ms asked), RUNS times.
#
#   bench/tone_onset.sh PROGRAM [RUNS]
. "$(dirname "$0")/run_setup.sh"
prepara_lavoro onset "PROGRAM [RUNS]" "$@"
s=$qui/..
g++ -std=c++20 -O2 -I"$s" -o "$lavoro/tone_onset" "$qui/tone_onset.cpp" "$s/sound/sound_process.cpp" \
  "$s/sound/sound_clock.cpp" "$s/sound/alsa_tone.cpp" "$s/sound/synth.cpp" "$s/testing/alsa_recorder.cpp" \
  "$s/testing/tone_analysis.cpp"
for ((i = 0; i < ${2:-5}; i++)); do "$lavoro/tone_onset" "$programma" "$lavoro/casa"; done
