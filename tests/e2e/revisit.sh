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
if [ -z "${QUIMBLY_REVISIT_IN_X:-}" ]; then
  export QUIMBLY_REVISIT_IN_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
bin_dir=$1
make_photos=$2
screen_watch=$3
count=${4:-12}
work=$(mktemp -d)
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- the program's output:"; tail -n 40 "$work/quimbly.log" 2>/dev/null || true
  exit 1
}
now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
rss_mib() { awk '/VmRSS/{print int($2/1024)}' "/proc/$app/status"; }

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# One screen watcher for the whole run: a question costs no start-up.
coproc WATCH { "$screen_watch"; }
pids+=($WATCH_PID)
ask() {
  echo "$*" >&"${WATCH[1]}"
  local reply
  read -r reply <&"${WATCH[0]}" || fail "the screen watcher ended"
  echo "$reply"
}

prog=$work/prog
pics=$work/pictures
mkdir -p "$prog" "$pics"
cp "$bin_dir/quimbly" "$prog/"
"$make_photos" "$pics" "$count" || fail "cannot make the photos"
files_mib=$(du -m -c "$pics"/*.jpg | tail -1 | cut -f1)
printf '[WINDOWS]\nTOP=0\nLEFT=0\nHEIGHT=600\nWIDTH=1000\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" > "$prog/STATE.INI"

start=$(now)
for f in "$pics"/*.jpg; do djpeg -dct float -outfile /dev/null "$f"; done
djpeg_s=$(since "$start")
echo "djpeg -dct float, every file once: ${djpeg_s} s for $count photos of 4000 x 3000 ($files_mib MiB)"

# Starts the program and puts the keyboard focus in its file list.
start_program() {
  "$prog/quimbly" >>"$work/quimbly.log" 2>&1 &
  app=$!
  pids+=($app)
  main=""
  for _ in $(seq 100); do
    main=$(xdotool search --onlyvisible --name '^クインブリ$' 2>/dev/null | head -1 || true)
    [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || fail "main window did not appear"
  sleep 0.5
  read -r mx my mw mh < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  # Thumbnails sit in the strip above the 22-pixel status bar; the strip is 152 high.
  strip_top=$((my + mh - 22 - 152))
  background=$(ask pixel "$((mx + mw / 2)),$((strip_top + 3))")
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key Tab Tab
}

# Waits until every thumbnail whose centre is in view shows its picture, the
# strip scrolled by offset pixels.
page_drawn() {  # OFFSET SHOWN
  local points=() j centre
  for j in $(seq 0 $(($2 - 1))); do
    centre=$((8 + 168 * j + 80 - $1))
    [ "$centre" -ge 0 ] && [ "$centre" -lt "$mw" ] && points+=("$((mx + centre)),$((strip_top + 8 + 60))")
  done
  [ "$(ask drawn 120 "$background" "${points[@]}")" = ok ]
}

# Pages through a strip of shown thumbnails as clicks in the scroll bar's
# trough do, each page once it is drawn.
page_through() {  # SHOWN
  local last=$((168 * $1 - mw)) offset=0
  [ "$last" -lt 0 ] && last=0
  while :; do
    page_drawn "$offset" "$1" || fail "the strip scrolled by $offset was not drawn"
    [ "$offset" -ge "$last" ] && return 0
    # A click right of the scroll bar's handle: one page on.
    xdotool mousemove $((mx + mw - 30)) $((strip_top + 152 - 8)) click 1
    offset=$((offset + mw))
    [ "$offset" -gt "$last" ] && offset=$last
  done
}

start_program
rss_start=$(rss_mib)
step_start=$(now)
xdotool key Home shift+End
page_through "$count"
first_s=$(since "$step_start")
rss_drawn=$(rss_mib)
echo "first visit, select all and page through: ${first_s} s = $(ratio "$first_s" "$djpeg_s") x djpeg"
echo "resident memory with every thumbnail drawn, no window open: $rss_drawn MiB (at start $rss_start MiB)"

step_start=$(now)
xdotool key Home
page_through 1
xdotool key shift+End
page_through "$count"
again_s=$(since "$step_start")
echo "one file, then all again, paging through: ${again_s} s = $(ratio "$again_s" "$djpeg_s") x djpeg"

xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program still runs after File > Exit"
cache_kib=$(du -sk "$XDG_CACHE_HOME" | cut -f1)

start_program
step_start=$(now)
xdotool key Home shift+End
page_through "$count"
restart_s=$(since "$step_start")
echo "started again, select all and page through: ${restart_s} s = $(ratio "$restart_s" "$djpeg_s") x djpeg"
echo "resident memory then: $(rss_mib) MiB; the cache folder held $cache_kib KiB at the restart"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "revisit scenario passed on $(nproc) cores"
