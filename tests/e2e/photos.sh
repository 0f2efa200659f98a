#!/usr/bin/env bash
# Today's photos in the real program under Xvfb + openbox, driven by real X
# input: select all, page through the strip until every thumbnail is drawn,
# open all until every window shows its picture, close all. Prints each
# figure against djpeg -dct float decoding every file once, one after another.
# Usage: photos.sh BIN_DIR MAKE_PHOTOS [COUNT]   (COUNT: 8 by default)
set -euo pipefail
bin_dir=$1
make_photos=$2
count=${3:-8}
source "$(dirname "$0")/session.sh"
start_x

# Colours of screen pixels ("X,Y" arguments), one "R,G,B" line each, from one screenshot.
pixels() {
  import -window root "$work/screen.ppm" 2>/dev/null
  local p
  for p in "$@"; do
    convert "$work/screen.ppm" -format "%[fx:int(255*p{$p}.r+0.5)],%[fx:int(255*p{$p}.g+0.5)],%[fx:int(255*p{$p}.b+0.5)]\n" info:-
  done
}

prepare_photos "$bin_dir" "$make_photos" "$count"
time_djpeg

start_program "$prog/quimbly" || fail "main window did not appear"
read -r mx my mw mh < <(client_geometry "$main")
rss_start=$(awk '/VmRSS/{print int($2/1024)}' /proc/$app/status)
background=$(pixels "$((mx + mw - 4)),$((my + mh - 22 - 100))")

# Every thumbnail centre in view differs from the strip's background.
strip_top=$((my + mh - 22 - 152))
per_page=$(( (mw - 8) / 168 ))
page_drawn() {
  local points=() i
  for i in $(seq 0 $((per_page - 1))); do points+=("$((mx + 8 + 168 * i + 80)),$((strip_top + 8 + 60))"); done
  ! pixels "${points[@]}" | grep -qx "$background"
}

step_start=$(now)
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key Tab Tab Home shift+End
pages=$(( (count + per_page - 1) / per_page ))
for page in $(seq 1 "$pages"); do
  if [ "$page" -gt 1 ]; then
    # A click in the trough just left of the scroll bar's right arrow, right
    # of the handle until the end is near: one page on. (xdotool sleeps
    # 100 ms after a click unless told otherwise.)
    xdotool mousemove $((mx + mw - 18)) $((strip_top + 152 - 8)) click --delay 0 1
  fi
  [ "$page" -eq "$pages" ] && break
  wait_until 1200 page_drawn || fail "page $page of the strip not drawn"
done
# The last page, scrolled to the end: its last thumbnail ends at the right edge.
last_drawn() { [ "$(pixels "$((mx + mw - 168 + 88)),$((strip_top + 8 + 60))")" != "$background" ]; }
wait_until 1200 last_drawn || fail "the last thumbnail was not drawn"
strip_s=$(since "$step_start")
rss_drawn=$(awk '/VmRSS/{print int($2/1024)}' /proc/$app/status)
echo "select all, page through the strip: ${strip_s} s = $(ratio "$strip_s" "$djpeg_s") x djpeg"
echo "memory with every thumbnail drawn: +$((rss_drawn - rss_start - files_mib)) MiB over the files' $files_mib MiB"

step_start=$(now)
xdotool key ctrl+o
windows_open() { [ "$(xdotool search --onlyvisible --name "^$pics/" 2>/dev/null | wc -l)" -ge "$count" ]; }
wait_until 1200 windows_open || fail "open all did not open $count windows"
# The window opened last is in front: its centre shows the picture once decoded.
last=$(xdotool search --onlyvisible --name "^$pics/" | tail -1)
read -r vx vy vw vh < <(client_geometry "$last")
picture_shown() { [ "$(pixels "$((vx + vw / 2)),$((vy + vh / 2))")" != "255,255,255" ]; }
wait_until 1200 picture_shown || fail "the front picture window shows no picture"
# Let every other window's decoding finish too: the program is idle again.
wait_until 1200 bash -c "[ \"\$(awk '{print \$14 + \$15}' /proc/$app/stat)\" = \"\$(sleep 0.3; awk '{print \$14 + \$15}' /proc/$app/stat)\" ]" || true
open_s=$(since "$step_start")
peak=$(awk '/VmHWM/{print int($2/1024)}' /proc/$app/status)
echo "open all: ${open_s} s = $(ratio "$open_s" "$djpeg_s") x djpeg"
echo "peak memory: +$((peak - rss_start - files_mib)) MiB over the files' $files_mib MiB"

xdotool key ctrl+z
closed() { [ "$(xdotool search --onlyvisible --name "^$pics/" 2>/dev/null | wc -l)" -eq 0 ]; }
wait_until 300 closed || fail "close all left windows open"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "photo scenario passed on $(nproc) cores"
