#!/usr/bin/env bash
# Plays a scripted run in a window on a private X server with the game's
# real audio path, OpenAL Soft writing what it mixes to a WAV file instead
# of a sound card (its wave back-end), then measures the recording.
#   recording_run.sh GAME CHECK SCRIPT WORK [EMULATOR]
# Exit 0 when the recording sounds right, 1 when not, 77 (skipped) when it
# cannot be made here, with the reason on the last line.
set -u
game=$1 check=$2 script=$3 work=$4 emulator=${5:-}
skip() { echo "skipped: $*"; exit 77; }
if [ -n "$emulator" ]; then
  # The wave back-end records in real time while the emulated game runs far
  # slower than that: the music would starve between frames and the marks
  # in the log would not line up with the sound.
  skip "under an emulator ($emulator) the game runs far below real time, so a real-time recording cannot be judged"
fi
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (scripts/setup-deps)"
# A fresh folder: the stored music switch of an earlier run would silence this one.
rm -rf "$work"
mkdir -p "$work/data"
cat > "$work/alsoft.conf" <<CONF
[general]
drivers=wave
[wave]
file=$work/run.wav
CONF
ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  timeout 200 xvfb-run -a -s "-screen 0 1280x720x24" "$game" --script "$script" --data-dir "$work/data" \
  --net memory --quality low --width 640 --height 360 --seed 5 --seconds 120 >"$work/game.txt" 2>&1
rc=$?
log="$work/data/truckduel.log"
if ! grep -q "audio: playing through" "$log" 2>/dev/null; then
  tail -5 "$work/game.txt"
  skip "OpenAL's wave back-end could not be opened here"
fi
if [ "$rc" -ne 0 ]; then
  grep -E "error|failed" "$work/game.txt" | tail -20
  echo "the scripted run failed ($rc)"
  exit 1
fi
"$check" "$work/run.wav" "$log" || exit 1
