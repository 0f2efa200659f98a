# Sourced by the end-to-end scripts and scripts/screenshot.sh: the run's own
# temporary folder, which also holds the configuration and cache folders the
# program falls back to; Xvfb with openbox on a display of their own; the
# processes started in the background, ended with the run; and the helpers
# every script uses. A script may define failure_details, run by fail before
# it prints the program's output.

work=$(mktemp -d /tmp/quimbly.XXXXXX)
export XDG_CONFIG_HOME=$work/xdg-config XDG_CACHE_HOME=$work/xdg-cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
xlogs=$work/xlogs
mkdir -p "$xlogs"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

show_x_logs() {
  echo "--- Xvfb output:"; cat "$xlogs/xvfb.log" 2>/dev/null || true
  echo "--- openbox output:"; cat "$xlogs/openbox.log" 2>/dev/null || true
}

fail() {
  echo "FAIL: $*" >&2
  if declare -F failure_details >/dev/null; then failure_details; fi
  echo "--- the program's output:"; tail -n 40 "$work/quimbly.log" 2>/dev/null || true
  show_x_logs
  exit 1
}
step() { echo "-- $*"; }

now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

wait_until() {  # TENTHS COMMAND...: runs COMMAND until it succeeds, at most TENTHS tenths of a second
  local limit=$1
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- X server and window manager -------------------------------------------
# Xvfb picks a free display itself (-displayfd), so parallel runs never race
# for a number. A start that fails shows what the server and the window manager
# printed and is tried once more.
try_start_x() {  # SCREEN
  local displayfile=$xlogs/display
  : >"$displayfile"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$displayfile" 2>"$xlogs/xvfb.log" &
  xvfb=$!
  pids+=($xvfb)
  for _ in $(seq 600); do
    grep -q . "$displayfile" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  grep -q . "$displayfile" || { echo "Xvfb did not report a display"; return 1; }
  export DISPLAY=:$(head -1 "$displayfile")
  openbox --sm-disable >"$xlogs/openbox.log" 2>&1 &
  wm=$!
  pids+=($wm)
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  echo "openbox did not start on $DISPLAY"
  return 1
}

stop_x() {
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
}

start_x() {  # [SCREEN]  (1280x1024x24 by default)
  local screen=${1:-1280x1024x24}
  wm= xvfb=
  if ! try_start_x "$screen"; then
    show_x_logs
    stop_x
    echo "trying once more"
    try_start_x "$screen" || { show_x_logs; exit 1; }
  fi
  export QT_QPA_PLATFORM=xcb
}

# --- the screen, windows and the program ------------------------------------
# Colour of one screen pixel as "R,G,B".
pixel() {  # X Y
  import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -format "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:-
}

# "X Y W H" of a window's client area in root coordinates.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

wait_window() {  # NAME-REGEX [COUNT [TENTHS OF A SECOND]] -> prints the window ids
  local want=${2:-1} ids
  for _ in $(seq "${3:-100}"); do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
    if [ -n "$ids" ] && [ "$(wc -l <<<"$ids")" -ge "$want" ]; then echo "$ids"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts COMMAND (the program, with its arguments) in the background, its
# output added to $work/quimbly.log, and waits up to 15 s for its main window:
# sets app (the process) and main (the window); false when none came.
start_program() {  # COMMAND...
  "$@" >>"$work/quimbly.log" 2>&1 &
  app=$!
  pids+=($app)
  for _ in $(seq 150); do
    main=$(xdotool search --all --onlyvisible --pid "$app" --name '^クインブリ$' 2>/dev/null | head -1 || true)
    if [ -n "$main" ]; then
      sleep 0.5  # mapped; the window manager frames and places it
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Ends the program by File > Exit with the keyboard; it must end within 5 s.
quit_main() {  # WINDOW
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key alt+f
  sleep 0.3
  xdotool key x
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "program still running after File > Exit"
  return 0
}

# --- photos ------------------------------------------------------------------
# The program folder $prog with the program from BIN_DIR, and $pics with COUNT
# photos of 4000 x 3000 made by MAKE_PHOTOS (files_mib: their size); STATE.INI
# opens a 1000 x 600 main window on them.
prepare_photos() {  # BIN_DIR MAKE_PHOTOS COUNT
  prog=$work/prog
  pics=$work/pictures
  mkdir -p "$prog" "$pics"
  cp "$1/quimbly" "$prog/"
  "$2" "$pics" "$3" || fail "cannot make the photos"
  files_mib=$(du -m -c "$pics"/*.jpg | tail -1 | cut -f1)
  write_photo_state
}
write_photo_state() {
  printf '[WINDOWS]\nTOP=0\nLEFT=0\nHEIGHT=600\nWIDTH=1000\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$prog/STATE.INI"
}

# The floor the photo runs compare with: djpeg -dct float decoding every photo
# once, one after another. Sets djpeg_s.
time_djpeg() {
  local start f count=0
  start=$(now)
  for f in "$pics"/*.jpg; do
    djpeg -dct float -outfile /dev/null "$f"
    count=$((count + 1))
  done
  djpeg_s=$(since "$start")
  echo "djpeg -dct float, every file once: ${djpeg_s} s for $count photos of 4000 x 3000 ($files_mib MiB)"
}
