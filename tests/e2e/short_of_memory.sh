#!/usr/bin/env bash
# The real program on a machine short of memory, under Xvfb + openbox with real
# X input: big allocations fail on every thread but the main one (a preloaded
# allocator). Select all, open all, resize a picture window, the slide show,
# File > Exit: the program answers throughout and ends normally; the pictures
# it could not decode are traced as errors.
# Usage: short_of_memory.sh BIN_DIR MAKE_PHOTOS REFUSE_MEMORY_SO [MIB...]
#   (MIB: the smallest refused allocation in MiB, one run each; 16 and 1 by default)
set -euo pipefail
bin_dir=$1
make_photos=$2
refuse=$3
shift 3
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(16 1)
count=12
source "$(dirname "$0")/session.sh"
start_x

picture_windows() { xdotool search --onlyvisible --name "^$pics/" 2>/dev/null | wc -l; }
at_least_windows() { [ "$(picture_windows)" -ge "$1" ]; }
at_most_windows() { [ "$(picture_windows)" -le "$1" ]; }
alive() { kill -0 "$app" 2>/dev/null || fail "the program ended"; }
# The program answers: its main window takes the focus and a key it ignores.
answers() {
  alive
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || fail "the main window does not take the focus"
  xdotool key --window "$main" shift >/dev/null 2>&1 || fail "the main window takes no key"
}

prepare_photos "$bin_dir" "$make_photos" "$count"

for mib in "${limits[@]}"; do
  echo "== allocations of $mib MiB or more refused on the workers, $count photos of 4000 x 3000"
  write_photo_state
  : >"$work/quimbly.log"
  start_program env LD_PRELOAD="$refuse" REFUSE_MEMORY_MIB="$mib" QT_LOGGING_RULES=quimbly.errors=true \
    "$prog/quimbly" || fail "main window did not appear"

  step "select all"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key Tab Tab Home shift+End
  sleep 2
  answers

  step "open all"
  xdotool key ctrl+o
  wait_until 1200 at_least_windows "$count" || fail "open all did not open $count windows"
  sleep 2
  answers

  step "resize a picture window"
  last=$(xdotool search --onlyvisible --name "^$pics/" | tail -1)
  xdotool windowsize "$last" 500 400
  sleep 1
  xdotool windowsize "$last" 700 500
  sleep 2
  answers

  step "slide show"
  xdotool key F5
  wait_until 600 at_least_windows $((count + 1)) || fail "no slide show window"
  sleep 1
  xdotool key Right Right
  sleep 2
  alive
  xdotool key alt+F4
  wait_until 300 at_most_windows "$count" || fail "the slide show did not close"

  step "File > Exit"
  quit_main "$main"
  status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  traced=$(grep -c "JPEG エラー" "$work/quimbly.log" || true)
  [ "$mib" -gt 36 ] || [ "$traced" -gt 0 ] || fail "no decoding failure traced"
  echo "ok: answered throughout, ended normally, $traced decoding failures traced"
done
echo "short of memory: passed on $(nproc) cores"
