#!/bin/bash
# Records the talking clock's 28 words into resources/sounds/KVXW*.wav.
#
# The recordings are kept in the repository and compiled into the program,
# so neither building nor testing runs this script; it is here to make them
# again, for example in another voice. It installs nothing; it needs
#
#   apt-get install espeak-ng sox
#
# Each word is spoken by espeak-ng, stripped of the silence before and after
# it (so that the words of an announcement follow each other closely), given
# short fades against clicks, normalised, and written as RIFF WAVE, PCM,
# mono, 11025 Hz, 8 bits per sample (unsigned). sox runs in repeatable mode,
# so the same tools give the same files.
set -euo pipefail

VOICE=${VOICE:-en-us}
SPEED=${SPEED:-160} # words per minute

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out="$(dirname "$here")/resources/sounds"

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install espeak-ng sox" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# record NAME TEXT: speaks TEXT into $out/NAME.wav.
record() {
  local name=$1 text=$2
  espeak-ng -v "$VOICE" -s "$SPEED" -w "$work/spoken.wav" "$text"
  # Trimming makes the length unknown to sox, and a fade-out needs it: two runs.
  sox "$work/spoken.wav" "$work/trimmed.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse
  sox -R "$work/trimmed.wav" -r 11025 -c 1 -b 8 -e unsigned-integer "$out/$name.wav" \
    gain -n -1 fade t 0.01 0 0.01
}

mkdir -p "$out"

record KVXWTIS "The time is"

hours=(zero one two three four five six seven eight nine ten eleven twelve
  thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty
  twenty-one twenty-two twenty-three)
for h in "${!hours[@]}"; do
  record "KVXW$h" "${hours[$h]}"
done

record KVXW15M "fifteen"
record KVXW30M "thirty"
record KVXW45M "forty-five"

echo "wrote $(ls "$out"/KVXW*.wav | wc -l) recordings to $out"
