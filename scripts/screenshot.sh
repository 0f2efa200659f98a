#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: the main window with a strip
# of photos and a picture window beside it, taken from a real X session (Xvfb
# and openbox) running the real program on photos drawn by our own generator
# (tests/e2e/make_scenes.cpp). Builds what it needs in BUILD_DIR (build/test by
# default).
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/test}
out=$root/docs/screenshot.png
scripts/install-deps.sh --tests

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target quimbly e2e_make_scenes

# The session: a screen just wide enough for both windows side by side.
source tests/e2e/session.sh
start_x 1400x620x24
# A quiet desktop behind the windows (display sets the root window's
# background and answers 1 even then).
convert -size 1400x620 gradient:'#5b7a99-#2c3e50' "$work/backdrop.png"
display -window root "$work/backdrop.png" || true

# A folder of photos with Japanese names, as a user's own would have.
pics=$work/写真
mkdir -p "$pics" "$work/prog"
QT_QPA_PLATFORM=offscreen "$build/bin/e2e_make_scenes" "$pics" || fail "cannot make the photos"
names=(夕暮れ 港 並木道 湖 花畑 雪山)
for i in "${!names[@]}"; do
  mv "$pics/scene$((i + 1)).jpg" "$pics/$(printf '%02d' $((i + 1)))_${names[i]}.jpg"
done
cp "$build/bin/quimbly" "$work/prog/"
printf '[WINDOWS]\nTOP=20\nLEFT=20\nHEIGHT=560\nWIDTH=700\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$work/prog/STATE.INI"

start_program "$work/prog/quimbly" || fail "the main window did not appear"

# Every photo selected with the keyboard, as a user would, then the second
# thumbnail opened and its window put beside the main window.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
read -r mx my mw mh < <(client_geometry "$main")
strip_top=$((my + mh - 22 - 152))
background=$(pixel $((mx + mw / 2)) $((strip_top + 60)))
xdotool key Tab Tab Home shift+End
# The fourth thumbnail, the last wholly in view, is drawn.
thumbnails_drawn() { [ "$(pixel $((mx + 8 + 168 * 3 + 80)) $((strip_top + 8 + 60)))" != "$background" ]; }
wait_until 300 thumbnails_drawn || fail "the thumbnails were not drawn"
xdotool mousemove $((mx + 176 + 80)) $((strip_top + 8 + 60)) click 1
view=$(wait_window "^$pics/") || fail "no picture window opened"
view=$(head -1 <<<"$view")
xdotool windowmove --sync "$view" 740 60 >/dev/null 2>&1 || true
# The pointer out of the way, so that no tooltip covers a window.
xdotool mousemove 1399 619
sleep 1
read -r vx vy vw vh < <(client_geometry "$view")
picture_shown() { [ "$(pixel $((vx + vw / 2)) $((vy + vh / 2)))" != "255,255,255" ]; }
wait_until 300 picture_shown || fail "the picture window shows no picture"
sleep 1

import -window root "$work/screen.png"
convert "$work/screen.png" -strip -define png:compression-level=9 "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"), $(du -k "$out" | cut -f1) KiB)"
