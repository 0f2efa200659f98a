#!/usr/bin/env bash
# A folder visited again, in the real program under Xvfb + openbox, driven by
# real X input, with the cache and config folders in the run's own folder:
#   first visit: select all in the file list (Home, Shift+End), page through
#     the strip until every thumbnail is drawn;
#   again: one file (Home), its thumbnail drawn, then all again (Shift+End),
#     page through;
#   restart: quit (File > Exit), start again, select all, page through.
# Prints each visit against djpeg -dct float decoding every file once, one
# after another, and the program's resident memory with every thumbnail drawn.
# Usage: revisit.sh BIN_DIR MAKE_PHOTOS SCREEN_WATCH [COUNT]   (COUNT: 12 by default)
set -euo pipefail
bin_dir=$1
make_photos=$2
screen_watch=$3
count=${4:-12}
source "$(dirname "$0")/session.sh"
start_x
source "$(dirname "$0")/strip_watch.sh"

rss_mib() { awk '/VmRSS/{print int($2/1024)}' "/proc/$app/status"; }

prepare_photos "$bin_dir" "$make_photos" "$count"
time_djpeg

# The program's own work in a visit: from each input (a selection, a page
# turn) until the page it shows is drawn, summed; the script's own steps in
# between are not counted. The answer to the limit message is (the decoding
# goes on behind it).
busy=0
count_since() { busy=$(awk -v b="$busy" -v s="$(since "$1")" 'BEGIN { printf "%.3f", b + s }'); }

# A selection that fills the strip (300 thumbnails) shows the limit message;
# the user answers it with Return.
answer_limit_message() {
  local box=""
  for _ in $(seq 200); do
    box=$(xdotool search --onlyvisible --name '^クインブリ$' 2>/dev/null | grep -vx "$main" | head -1 || true)
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "the limit message did not show"
  xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1
}

# Makes a selection with a key press, then pages through its strip of shown
# thumbnails as clicks in the scroll bar's trough do, each page once it is drawn.
select_and_page_through() {  # SHOWN KEY...
  local shown=$1 offset=0 sent
  shift
  local last=$((168 * shown - mw))
  [ "$last" -lt 0 ] && last=0
  sent=$(now)
  xdotool key "$@"
  if [ "$shown" -ge 300 ]; then answer_limit_message; fi
  page_drawn 0 "$shown" || fail "the first page of the strip was not drawn"
  count_since "$sent"
  while [ "$offset" -lt "$last" ]; do
    offset=$((offset + mw))
    [ "$offset" -gt "$last" ] && offset=$last
    sent=$(now)
    click_page_on
    page_drawn "$offset" "$shown" || fail "the strip scrolled by $offset was not drawn"
    count_since "$sent"
  done
}

start_viewer
rss_start=$(rss_mib)
busy=0
select_and_page_through "$count" Home shift+End
first_s=$busy
rss_drawn=$(rss_mib)
echo "first visit, select all and page through: ${first_s} s = $(ratio "$first_s" "$djpeg_s") x djpeg"
echo "resident memory with every thumbnail drawn, no window open: $rss_drawn MiB (at start $rss_start MiB)"

busy=0
select_and_page_through 1 Home
select_and_page_through "$count" shift+End
again_s=$busy
echo "one file, then all again, paging through: ${again_s} s = $(ratio "$again_s" "$djpeg_s") x djpeg"

quit_main "$main"
cache_kib=$(du -sk "$XDG_CACHE_HOME" | cut -f1)

start_viewer
busy=0
select_and_page_through "$count" Home shift+End
restart_s=$busy
echo "started again, select all and page through: ${restart_s} s = $(ratio "$restart_s" "$djpeg_s") x djpeg"
echo "resident memory then: $(rss_mib) MiB; the cache folder held $cache_kib KiB at the restart"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "revisit scenario passed on $(nproc) cores"
