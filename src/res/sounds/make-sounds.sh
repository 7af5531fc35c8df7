#!/bin/bash
# Regenerates the program's own sounds with sox (22.05 kHz, 16-bit mono).
set -euo pipefail
cd "$(dirname "$0")"
# Alarm: three pairs of bright two-tone beeps.
for i in 1 2 3; do
  sox -n -r 22050 -b 16 -c 1 "beep$i-a.wav" synth 0.16 sine 1568 fade 0.01 0.16 0.03 vol 0.6
  sox -n -r 22050 -b 16 -c 1 "beep$i-b.wav" synth 0.16 sine 2093 fade 0.01 0.16 0.03 vol 0.6
  sox -n -r 22050 -b 16 -c 1 "gap$i.wav" trim 0 0.12
done
sox beep1-a.wav beep1-b.wav gap1.wav beep2-a.wav beep2-b.wav gap2.wav beep3-a.wav beep3-b.wav Alarme.wav
rm -f beep*.wav gap*.wav
# Chime: two bell strokes (a fundamental with inharmonic partials, long decay).
bell() { sox -n -r 22050 -b 16 -c 1 "$2" synth 1.6 sine "$1" sine "$(echo "$1*2.76" | bc)" sine "$(echo "$1*5.4" | bc)" \
           remix 1-3 fade 0.005 1.6 1.5 vol 0.5; }
bell 659 s1.wav; bell 523 s2.wav
sox s1.wav s2.wav Carillon.wav splice -q 1.0
rm -f s1.wav s2.wav
# The English names Alarm.wav and Chime.wav are links to these two, made by the build.
