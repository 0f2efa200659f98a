#!/usr/bin/env bash
# The first page of thumbnails after a selection, in the real program under
# Xvfb + openbox, driven by real X input, with the cache and config folders in
# the run's own folder and a main window 1280 pixels wide:
#   first visit: all (Shift+End in the file list, none selected yet);
#   again: the strip paged through to its end (every thumbnail kept), then
#     one file (Home), its thumbnail drawn, and all again (Shift+End);
#   restart: quit (File > Exit), start again, all (Shift+End).
# Prints, for each, the time from the Shift+End key to the first page of
# thumbnails drawn on the screen (it includes xdotool's start-up, printed
# too). Only that the page is drawn at all is asserted: the timing targets are
# bench_first_page's.
# Usage: first_page.sh BIN_DIR MAKE_PHOTOS SCREEN_WATCH [COUNT]
# (COUNT: 20 by default, below 300: the limit message is not answered here)
set -euo pipefail
bin_dir=$1
make_photos=$2
screen_watch=$3
count=${4:-20}
[ "$count" -lt 300 ] || { echo "COUNT must be below 300" >&2; exit 2; }
source "$(dirname "$0")/session.sh"
start_x
source "$(dirname "$0")/strip_watch.sh"

prepare_photos "$bin_dir" "$make_photos" "$count"
# As wide as the screen: 7 thumbnails and a part of the 8th in view.
printf '[WINDOWS]\nTOP=0\nLEFT=0\nHEIGHT=600\nWIDTH=1280\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$prog/STATE.INI"

# All: took := the seconds from the Shift+End key to the page in view drawn.
select_all() {
  local sent
  sent=$(now)
  xdotool key --delay 0 shift+End
  page_drawn 0 "$count" || fail "the first page of all $count was not drawn"
  took=$(since "$sent")
}

page_through() {
  local offset=0 last=$((168 * count - mw))
  while [ "$offset" -lt "$last" ]; do
    offset=$((offset + mw > last ? last : offset + mw))
    click_page_on
    page_drawn "$offset" "$count" || fail "the strip scrolled by $offset was not drawn"
  done
}

start_viewer
in_view=$(( (mw - 88 + 167) / 168 ))
[ "$in_view" -ge 7 ] || fail "the main window is $mw pixels wide: only $in_view thumbnails in view"
sent=$(now)
xdotool getactivewindow >/dev/null
echo "xdotool's start-up and one round trip to the X server: $(since "$sent") s (in each figure below)"

select_all
first_s=$took
echo "first visit: the first page of $in_view thumbnails drawn $first_s s after Shift+End"
page_through
xdotool key Home
page_drawn 0 1 || fail "the thumbnail of one file was not drawn"
select_all
again_s=$took
echo "again, every thumbnail kept: $again_s s"

quit_main "$main"
start_viewer
select_all
restart_s=$took
echo "started again, every thumbnail kept on disk: $restart_s s"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "first page scenario passed with $count photos on $(nproc) cores (load $(cut -d' ' -f1 /proc/loadavg))"
