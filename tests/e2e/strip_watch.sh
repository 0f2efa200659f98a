# Sourced by the end-to-end scripts that time the strip as the user sees it
# (after session.sh): one screen watcher for the whole run, so that a question
# about the screen costs no program start-up and no screenshot file, and the
# checks of a page of the strip drawn.

coproc WATCH { "$screen_watch"; }
pids+=($WATCH_PID)
ask() {
  echo "$*" >&"${WATCH[1]}"
  local reply
  read -r reply <&"${WATCH[0]}" || fail "the screen watcher ended"
  echo "$reply"
}

# Starts the program and puts the keyboard focus in its file list; sets mx,
# my, mw, mh (the main window's client area), strip_top and background.
start_viewer() {
  start_program "$prog/quimbly" || fail "main window did not appear"
  read -r mx my mw mh < <(client_geometry "$main")
  # Thumbnails sit in the strip above the 22-pixel status bar; the strip is 152 high.
  strip_top=$((my + mh - 22 - 152))
  background=$(ask pixel "$((mx + mw / 2)),$((strip_top + 3))")
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key Tab Tab
}

# Waits until the strip, scrolled by OFFSET pixels, shows it: every thumbnail
# whose centre is in view shows its picture there, and the gaps after the
# thumbnails in view show the background (an earlier page, or an earlier
# strip, has pictures there: a page is no multiple of the 168-pixel pitch).
page_drawn() {  # OFFSET SHOWN
  local centres=() gaps=() j x
  for j in $(seq 0 $(($2 - 1))); do
    x=$((8 + 168 * j + 80 - $1))
    [ "$x" -ge 0 ] && [ "$x" -lt "$mw" ] && centres+=("$((mx + x)),$((strip_top + 8 + 60))")
    x=$((168 * (j + 1) + 4 - $1))
    [ "$x" -ge 0 ] && [ "$x" -lt "$mw" ] && gaps+=("$((mx + x)),$((strip_top + 8 + 60))")
  done
  [ "$(ask drawn 120 "$background" "${centres[@]}" / "${gaps[@]}")" = ok ]
}

# A click in the strip's trough just left of the scroll bar's right arrow,
# right of the handle until the end is near: one page on. (xdotool sleeps
# 100 ms after a click unless told otherwise.)
click_page_on() {
  xdotool mousemove $((mx + mw - 18)) $((strip_top + 152 - 8)) click --delay 0 1
}
