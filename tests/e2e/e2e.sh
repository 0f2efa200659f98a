#!/usr/bin/env bash
# End-to-end run: the installed-style program folder, a prepared picture folder
# and STATE.INI, Xvfb + openbox, and xdotool for real mouse and key events.
# Then the installed program: cmake --install of BUILD_DIR into a temporary
# prefix, started through its bin/ launcher with a folder and with two files.
# Usage: e2e.sh BIN_DIR [SCREENSHOT_DIR [BUILD_DIR]]
set -euo pipefail
bin_dir=$1
shots=${2:-}
build_dir=${3:-}
source "$(dirname "$0")/session.sh"
failure_details() { shot failure; }
start_x

shot() {
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  import -window root "$shots/$1.png" 2>/dev/null || true
}

# Outer size including the window manager's frame, as "W H".
outer_size() {
  local frame
  frame=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  read -r _ _ w h < <(client_geometry "$1")
  IFS=, read -r l r t b <<<"${frame:-0,0,0,0}"
  echo $((w + l + r)) $((h + t + b))
}

# Outer size once the window manager has framed the window: polls up to 10 s
# for "W H" and prints the last size seen.
settled_outer_size() {  # ID W H
  local size
  for _ in $(seq 100); do
    size=$(outer_size "$1")
    [ "$size" = "$2 $3" ] && break
    sleep 0.1
  done
  echo "$size"
}

near() {  # "R,G,B" "R,G,B": each channel within 24
  IFS=, read -r a b c <<<"$1"; IFS=, read -r d e f <<<"$2"
  [ $(( (a-d)*(a-d) < 576 && (b-e)*(b-e) < 576 && (c-f)*(c-f) < 576 )) -eq 1 ]
}

# --- program folder, pictures, state file ----------------------------------
prog=$work/prog
pics=$work/pictures
mkdir -p "$prog" "$pics"
cp "$bin_dir/quimbly" "$prog/"
[ -e "$bin_dir/quimbly-help" ] && cp "$bin_dir/quimbly-help" "$prog/"
[ -e "$bin_dir/Quimbly.hlp" ] && cp "$bin_dir/Quimbly.hlp" "$prog/"
convert -size 320x240 xc:'#e01010' BMP3:"$pics/a.bmp"
convert -size 200x400 xc:'#1020d0' -quality 95 "$pics/b.jpg"
convert -size 300x300 xc:'#10c020' BMP3:"$pics/c.bmp"
printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" > "$prog/STATE.INI"

step "start the program"
start_program "$prog/quimbly" || fail "main window did not appear"
read -r mx my mw mh < <(client_geometry "$main")
read -r ow oh < <(settled_outer_size "$main" 720 520)
echo "main window client $mx,$my ${mw}x$mh, outer ${ow}x$oh"
[ "$ow" = 720 ] && [ "$oh" = 520 ] || fail "main window outer size ${ow}x$oh, expected 720x520"
shot main-start

step "select every file with the keyboard: Tab to the file list, Home, Shift+End"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key Tab Tab Home shift+End
sleep 1
# Thumbnails sit in the strip above the 22-pixel status bar; the strip is 152 high.
strip_top=$((my + mh - 22 - 152))
t0=$(pixel $((mx + 8 + 80)) $((strip_top + 8 + 60)))
t1=$(pixel $((mx + 176 + 80)) $((strip_top + 8 + 60)))
t2=$(pixel $((mx + 344 + 80)) $((strip_top + 8 + 60)))
shot thumbnails
near "$t0" 224,16,16 || fail "first thumbnail shows $t0"
near "$t1" 16,32,208 || fail "second thumbnail shows $t1"
near "$t2" 16,192,32 || fail "third thumbnail shows $t2"

step "click the first thumbnail"
xdotool mousemove $((mx + 8 + 80)) $((strip_top + 8 + 60)) click 1
view=$(wait_window "^$pics//*a\\.bmp\$") || fail "no picture window titled with the file's path"
view=$(head -1 <<<"$view")
sleep 0.7
read -r ow oh < <(settled_outer_size "$view" 640 480)
[ "$ow" = 640 ] && [ "$oh" = 480 ] || fail "picture window outer size ${ow}x$oh, expected 640x480"
read -r vx vy vw vh < <(client_geometry "$view")
shot picture-window
near "$(pixel $((vx + vw / 2)) $((vy + vh / 2)))" 224,16,16 || fail "picture window centre is not the picture"

step "resize the picture window to a 400x600 client area"
xdotool windowsize --sync "$view" 400 600 || true
sleep 0.7
read -r vx vy vw vh < <(client_geometry "$view")
echo "picture window client ${vw}x$vh"
# A 320x240 picture fitted to the width: 400 x 300 at (vh - 300) / 2 from the top.
top=$(( (vh - vw * 240 / 320) / 2 ))
near "$(pixel $((vx + vw / 2)) $((vy + vh / 2)))" 224,16,16 || fail "picture not in the middle after resize"
near "$(pixel $((vx + vw / 2)) $((vy + top / 2)))" 255,255,255 || fail "margin above the picture is not the window colour"
shot picture-window-resized

step "F5 opens the slide show"
xdotool windowactivate --sync "$view" >/dev/null 2>&1 || true
xdotool key F5
slides=$(wait_window "^$pics//*a\\.bmp\$" 2) || fail "no slide show window"
sleep 0.5
shot slideshow
slide=$(grep -vx "$view" <<<"$slides" | head -1)
read -r ow oh < <(settled_outer_size "$slide" 640 480)
[ "$ow" = 640 ] && [ "$oh" = 480 ] ||
  fail "slide show outer size ${ow}x$oh; $(xprop -id "$slide" _NET_WM_STATE _NET_FRAME_EXTENTS WM_NORMAL_HINTS 2>&1 | tr '\n' ' ')"
xdotool key alt+F4
sleep 0.5

step "a photo copied into the shown folder is listed by itself, the strip untouched"
convert -size 240x180 xc:'#e0d010' -quality 95 "$work/d.jpg"
cp "$work/d.jpg" "$pics/"
sleep 1.5
t3=$(pixel $((mx + 512 + 80)) $((strip_top + 8 + 60)))
near "$t3" 224,208,16 && fail "the strip was rebuilt when the folder changed"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key Home shift+End
sleep 1
shot folder-followed
t3=$(pixel $((mx + 512 + 80)) $((strip_top + 8 + 60)))
near "$t3" 224,208,16 || fail "the copied photo is not listed (fourth thumbnail shows $t3)"

step "File > Exit with the keyboard"
quit_main "$main"

step "STATE.INI written at exit"
cat "$prog/STATE.INI"
grep -qx "DIRECTORY=$pics" "$prog/STATE.INI" || fail "DIRECTORY not saved"
grep -qx "WIDTH=720" "$prog/STATE.INI" || fail "WIDTH not saved as read"
grep -qx "HEIGHT=520" "$prog/STATE.INI" || fail "HEIGHT not saved as read"
grep -qx "LEFT=60" "$prog/STATE.INI" || fail "LEFT not saved as read"
grep -qx "TOP=40" "$prog/STATE.INI" || fail "TOP not saved as read"
# --- hostile state and help files ------------------------------------------
# Closes the window as the close box does; the program must end within 10 s.
close_program() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

value() { sed -n "s/^$1=//p" "$prog/STATE.INI" | head -1; }

# --- photos the right way up -------------------------------------------------
step "eight orientations of one photo: every thumbnail, picture window and slide upright"
orient=$work/orientations
mkdir -p "$orient"
# The upright photo, 240 x 160 with a colour of its own in each quarter; each
# file stores it as a camera turned that way would (the inverse turn), with
# its Exif block (little-endian, IFD0 holding only the orientation) first.
convert -size 120x80 xc:'#e01010' -size 120x80 xc:'#10c020' +append \
  \( -size 120x80 xc:'#1020d0' -size 120x80 xc:'#e0d010' +append \) -append "$work/upright.ppm"
inverse_turn=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate 270" "-transverse" "-rotate 90")
for o in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086 # the turn is separate words on purpose
  convert "$work/upright.ppm" ${inverse_turn[$o]} "$work/stored.ppm"
  cjpeg -quality 95 -sample 1x1 -outfile "$work/stored.jpg" "$work/stored.ppm"
  { head -c 2 "$work/stored.jpg"
    printf '\xff\xe1\x00\x22Exif\x00\x00II\x2a\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00'
    printf "\\x0$o"
    printf '\x00\x00\x00\x00\x00\x00\x00'
    tail -c +3 "$work/stored.jpg"; } >"$orient/o$o.jpg"
done

# Colours of screen pixels ("X,Y" arguments) from one screenshot, one "R,G,B" a line.
pixels() {
  import -window root "$work/screen.ppm" 2>/dev/null
  local p
  for p in "$@"; do
    convert "$work/screen.ppm" -format "%[fx:int(255*p{$p}.r+0.5)],%[fx:int(255*p{$p}.g+0.5)],%[fx:int(255*p{$p}.b+0.5)]\n" info:-
  done
}
quarters="224,16,16 16,192,32 16,32,208 224,208,16"  # top left, top right, bottom left, bottom right
# Whether the upright photo is shown in a box at BX BY of BW x BH screen
# pixels, placed there by the fitting rule with the given flags.
upright_in() {  # BX BY BW BH FLAGS...
  local bx=$1 by=$2 bw=$3 bh=$4 x y w h got want
  shift 4
  read -r x y w h < <("$bin_dir/quimbly-render" place 240 160 "$bw" "$bh" "$@")
  x=$((bx + x)) y=$((by + y))
  got=$(pixels "$((x + w / 4)),$((y + h / 4))" "$((x + 3 * w / 4)),$((y + h / 4))" \
    "$((x + w / 4)),$((y + 3 * h / 4))" "$((x + 3 * w / 4)),$((y + 3 * h / 4))" | tr '\n' ' ')
  last_seen=$got
  read -ra got <<<"$got"
  read -ra want <<<"$quarters"
  for i in 0 1 2 3; do near "${got[$i]}" "${want[$i]}" || return 1; done
}
upright_soon() {  # WHAT BX BY BW BH FLAGS...: polls up to 10 s while decoding finishes
  local what=$1
  shift
  for _ in $(seq 40); do upright_in "$@" && return 0; sleep 0.25; done
  fail "$what is not upright: quarters show $last_seen"
}

printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$orient" >"$prog/STATE.INI"
start_program "$prog/quimbly" || fail "no main window for the orientations"
sleep 0.5
read -r mx my mw mh < <(client_geometry "$main")
strip_top=$((my + mh - 22 - 152))
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
# Four thumbnails fit the strip: the first four files, then the last four.
xdotool key Tab Tab Home shift+Down shift+Down shift+Down
sleep 1  # the strip is rebuilt before the pixels are looked at
for i in 0 1 2 3; do
  upright_soon "thumbnail of o$((i + 1)).jpg" $((mx + 8 + 168 * i)) $((strip_top + 8)) 160 120 --center --proportional
done
xdotool key Down shift+Down shift+Down shift+Down
sleep 1
for i in 0 1 2 3; do
  upright_soon "thumbnail of o$((i + 5)).jpg" $((mx + 8 + 168 * i)) $((strip_top + 8)) 160 120 --center --proportional
done
shot orientations-thumbnails

step "the quarter-turned photos in picture windows, resized"
for i in 0 1 2 3; do
  o=$((i + 5))
  xdotool mousemove $((mx + 8 + 168 * i + 80)) $((strip_top + 8 + 60)) click 1
  view=$(wait_window "^$orient//*o$o\\.jpg\$") || fail "no picture window for o$o.jpg"
  view=$(head -1 <<<"$view")
  sleep 0.5
  xdotool windowsize --sync "$view" 400 600 || true
  sleep 0.5
  read -r vx vy vw vh < <(client_geometry "$view")
  upright_soon "picture window of o$o.jpg (${vw}x$vh)" "$vx" "$vy" "$vw" "$vh" --center --proportional --stretch
  [ "$o" = 6 ] && shot orientations-window
  xdotool windowactivate --sync "$view" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
  sleep 0.3
done

step "the slide show through all eight"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key Home shift+End
sleep 0.5
xdotool key F5
slide=$(wait_window "^$orient//*o1\\.jpg\$") || fail "no slide show"
slide=$(head -1 <<<"$slide")
sleep 0.5
read -r sx sy sw sh < <(client_geometry "$slide")
# The picture box lies between the menu bar (about 22 pixels), the 26-pixel
# tool bar and the 17-pixel position bar; the quarters are far larger than
# any error in that.
box_top=$((sy + 22 + 26)) box_height=$((sh - 22 - 26 - 17))
for o in 1 2 3 4 5 6 7 8; do
  if [ "$o" -gt 1 ]; then
    xdotool key Right
    wait_window "^$orient//*o$o\\.jpg\$" >/dev/null || fail "the slide show did not move on to o$o.jpg"
  fi
  upright_soon "slide of o$o.jpg" "$sx" "$box_top" "$sw" "$box_height" --center --proportional --stretch
  [ "$o" = 8 ] && shot orientations-slide
done
xdotool key --clearmodifiers alt+F4
sleep 0.5
close_program "$main" || fail "program did not end after the orientations"

step "corrupt bounds: the window fits the screen, answers, and saves what it showed"
printf '[WINDOWS]\nTOP=-100000\nLEFT=-100000\nHEIGHT=2147483647\nWIDTH=2147483647\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$prog/STATE.INI"
start_program "$prog/quimbly" || fail "no main window with corrupt bounds"
sleep 0.5
read -r mx my _ _ < <(client_geometry "$main")
read -r ow oh < <(outer_size "$main")
rss=$(awk '/VmRSS/{print $2}' "/proc/$app/status")
echo "client at $mx,$my, outer ${ow}x$oh, resident ${rss} kB"
[ "$ow" -le 1280 ] && [ "$oh" -le 1024 ] || fail "window ${ow}x$oh is larger than the screen"
[ "$mx" -ge 0 ] && [ "$my" -ge 0 ] && [ "$my" -lt 1024 ] || fail "title bar off the screen (client at $mx,$my)"
[ "$rss" -lt 1000000 ] || fail "resident memory ${rss} kB"
close_program "$main" || fail "program did not answer the close request"
cat "$prog/STATE.INI"
[ "$(value WIDTH)" = "$ow" ] && [ "$(value HEIGHT)" = "$oh" ] || fail "saved size is not the size shown"
[ "$(value TOP)" -ge 0 ] && [ "$(value LEFT)" -ge 0 ] || fail "saved position is off the screen"

step "STATE.INI that is a FIFO: the window still comes up, the FIFO stays"
rm -f "$prog/STATE.INI"
mkfifo "$prog/STATE.INI"
start_program "$prog/quimbly" || fail "no main window with a FIFO as STATE.INI"
close_program "$main" || fail "program did not end"
[ -p "$prog/STATE.INI" ] || fail "the FIFO was replaced"
rm -f "$prog/STATE.INI"

step "a logout (SIGTERM) and a closed terminal (SIGHUP) save the state as File > Exit does"
for sig in TERM HUP; do
  printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$work" >"$prog/STATE.INI"
  start_program "$prog/quimbly" "$pics" || fail "no main window before SIG$sig"
  kill -s "$sig" "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "program still running 10 s after SIG$sig"
  status=0
  wait "$app" || status=$?
  [ "$status" = 0 ] || fail "program ended with status $status after SIG$sig"
  cat "$prog/STATE.INI"
  [ "$(value DIRECTORY)" = "$pics" ] || fail "folder not saved on SIG$sig"
  [ "$(value WIDTH)" = 720 ] && [ "$(value HEIGHT)" = 520 ] || fail "size not saved as shown on SIG$sig"
  [ "$(value LEFT)" = 60 ] && [ "$(value TOP)" = 40 ] || fail "position not saved as shown on SIG$sig"
done

step "help viewer with a FIFO as help file: its window still comes up"
mkfifo "$work/fifo.hlp"
"$prog/quimbly-help" "$work/fifo.hlp" --contents >>"$work/help.log" 2>&1 &
helper=$!
pids+=($helper)
help_window=
for _ in $(seq 150); do
  help_window=$(xdotool search --onlyvisible --pid "$helper" 2>/dev/null | head -1 || true)
  [ -n "$help_window" ] && break
  sleep 0.1
done
[ -n "$help_window" ] || fail "no help window with a FIFO as help file"
kill "$helper"

step "a program folder whose name is not UTF-8: its STATE.INI is read and F1 shows its help"
odd=$work/$(printf '\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80')  # プログラム in Shift_JIS
mkdir "$odd"
cp "$prog/quimbly" "$prog/quimbly-help" "$prog/Quimbly.hlp" "$odd/"
printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$odd/STATE.INI"
start_program "$odd/quimbly" || fail "no main window from a folder whose name is not UTF-8"
read -r ow oh < <(settled_outer_size "$main" 720 520)
[ "$ow" = 720 ] && [ "$oh" = 520 ] || fail "its STATE.INI was not read: outer size ${ow}x$oh"
xdotool windowactivate --sync "$main" key F1 >/dev/null 2>&1 || true
help_window=$(wait_window '^クインブリ ヘルプ$' 1 150) || fail "F1 showed no help from that folder"
xdotool windowclose "$(head -1 <<<"$help_window")" >/dev/null 2>&1 || true
quit_main "$main"
rm -rf "$odd"

step "save: one replacement, byte-order mark and foreign lines kept, stale temporaries removed"
printf '\xef\xbb\xbf; mine\r\n[WINDOWS]\r\nTOP=40\r\nLEFT=60\r\nHEIGHT=520\r\nWIDTH=720\r\nCOLOUR=blue\r\n[DIRECTORY]\r\nDIRECTORY=%s\r\n' "$pics" >"$prog/STATE.INI"
printf '[WINDOWS]\nTOP=half' >"$prog/.STATE.INI.aB3xYz"
touch -d '2 minutes ago' "$prog/.STATE.INI.aB3xYz"
start_program "$prog/quimbly" || fail "no main window"
close_program "$main" || fail "program did not end"
[ ! -e "$prog/.STATE.INI.aB3xYz" ] || fail "stale temporary file left"
[ "$(ls -A "$prog" | grep -c '^\.STATE')" = 0 ] || fail "temporary files left: $(ls -A "$prog")"
head -c 3 "$prog/STATE.INI" | cmp -s - <(printf '\xef\xbb\xbf') || fail "byte-order mark lost"
[ "$(grep -c 'WINDOWS' "$prog/STATE.INI")" = 1 ] || fail "a second [WINDOWS] section was added"
grep -q '^COLOUR=blue' "$prog/STATE.INI" && grep -q '; mine' "$prog/STATE.INI" || fail "foreign lines lost"

step "two copies closing together: the file holds one copy's values"
start_program "$prog/quimbly" || fail "no first window"; main_a=$main app_a=$app
start_program "$prog/quimbly" || fail "no second window"; main_b=$main app_b=$app
xdotool windowmove --sync "$main_a" 100 100 >/dev/null 2>&1 || true
xdotool windowmove --sync "$main_b" 300 250 >/dev/null 2>&1 || true
sleep 0.5
xdotool windowactivate --sync "$main_a" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
xdotool windowactivate --sync "$main_b" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$app_a" 2>/dev/null || kill -0 "$app_b" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_a" 2>/dev/null && fail "first copy did not end"
kill -0 "$app_b" 2>/dev/null && fail "second copy did not end"
cat "$prog/STATE.INI"
pair="$(value LEFT | tr -d '\r'),$(value TOP | tr -d '\r')"
echo "saved position $pair"
IFS=, read -r left top <<<"$pair"
# Copy A stood near 100,100 and copy B near 300,250: a mixture has one of each.
[ $(( (left < 200) == (top < 175) )) -eq 1 ] || fail "saved position $pair mixes both copies"
[ "$(grep -c 'WINDOWS' "$prog/STATE.INI")" = 1 ] || fail "sections doubled"

step "STATE.INI made read-only by its user is not replaced"
chmod 444 "$prog/STATE.INI"
cp "$prog/STATE.INI" "$work/before.ini"
start_program "$prog/quimbly" || fail "no main window"
xdotool windowmove --sync "$main" 200 200 >/dev/null 2>&1 || true
close_program "$main" || fail "program did not end"
cmp -s "$prog/STATE.INI" "$work/before.ini" || fail "read-only STATE.INI was rewritten"
[ "$(stat -c %a "$prog/STATE.INI")" = 444 ] || fail "read-only STATE.INI was replaced"

[ -n "$build_dir" ] || { echo "end-to-end run passed (installed program not checked: no BUILD_DIR)"; exit 0; }

# --- the installed program ---------------------------------------------------
step "install into a temporary prefix"
prefix=$work/usr
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
launcher=$prefix/bin/quimbly
[ -L "$launcher" ] || fail "no launcher link in bin/"
# A system-wide install: no STATE.INI in the program folder, so the user's
# configuration folder holds it.
config=$work/config
mkdir -p "$config/quimbly" "$work/elsewhere"
user_state=$config/quimbly/STATE.INI
printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$work/elsewhere" > "$user_state"

# Starts the launcher as a desktop would (no platform chosen) and sets main
# to its main window.
start_installed() {
  (cd "$work" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$config" "$launcher" "$@") \
    >"$work/installed.log" 2>&1 </dev/null &
  app=$!
  pids+=($app)
  main=$(wait_window '^クインブリ$') || fail "installed program: no main window"
  main=$(head -1 <<<"$main")
}

step "installed launcher with a folder"
start_installed "$pics"
read -r ow oh < <(settled_outer_size "$main" 720 520)
[ "$ow" = 720 ] && [ "$oh" = 520 ] || fail "bounds not read from the user's state file: ${ow}x$oh"
shot installed-folder
quit_main "$main"
cat "$user_state"
grep -qx "DIRECTORY=$pics" "$user_state" || fail "the folder given was not the one saved"
[ ! -e "$prefix/lib/quimbly/STATE.INI" ] || fail "state written into the program folder"

step "installed launcher with two files and one that does not exist"
sed -i "s|^DIRECTORY=.*|DIRECTORY=$work/elsewhere|" "$user_state"
start_installed "$pics/c.bmp" "$pics/missing.jpg" "$pics/b.jpg"
sleep 1
grep -q "missing.jpg" "$work/installed.log" || fail "no message for the missing file"
read -r mx my mw mh < <(client_geometry "$main")
strip_top=$((my + mh - 22 - 152))
t0=$(pixel $((mx + 8 + 80)) $((strip_top + 8 + 60)))
t1=$(pixel $((mx + 176 + 80)) $((strip_top + 8 + 60)))
t2=$(pixel $((mx + 344 + 80)) $((strip_top + 8 + 60)))
shot installed-files
# In list order: b.jpg, then c.bmp; a.bmp is not selected.
near "$t0" 16,32,208 || fail "first thumbnail shows $t0"
near "$t1" 16,192,32 || fail "second thumbnail shows $t1"
near "$t2" 224,16,16 && fail "a third thumbnail was built"

step "drag two files from another program onto the main window"
"$build_dir/tests/e2e_drag_source" "$pics/c.bmp" "$pics/a.bmp" >"$work/drag.out" 2>"$work/drag.err" &
pids+=($!)
source_window=$(wait_window '^drag-source$' 1 300) || { cat "$work/drag.err"; fail "no drag source window"; }
read -r sx sy _ _ < <(client_geometry "$(head -1 <<<"$source_window")")
sleep 0.3
xdotool mousemove $((sx + 60)) $((sy + 60)) mousedown 1
# Small steps, as a hand moves: the drag follows pointer motion.
to_x=$((mx + 450)) to_y=$((my + 150))
for i in $(seq 1 12); do
  xdotool mousemove $((sx + 60 + (to_x - sx - 60) * i / 12)) $((sy + 60 + (to_y - sy - 60) * i / 12))
  sleep 0.08
done
sleep 0.3
xdotool mouseup 1
for _ in $(seq 50); do [ -s "$work/drag.out" ] && break; sleep 0.1; done
sleep 1
shot installed-dropped
[ "$(cat "$work/drag.out")" = copy ] || fail "the drop took '$(cat "$work/drag.out")', not a copy"
# In list order: a.bmp, then c.bmp.
near "$(pixel $((mx + 8 + 80)) $((strip_top + 8 + 60)))" 224,16,16 || fail "first thumbnail after the drop"
near "$(pixel $((mx + 176 + 80)) $((strip_top + 8 + 60)))" 16,192,32 || fail "second thumbnail after the drop"
quit_main "$main"
grep -qx "DIRECTORY=$pics" "$user_state" || fail "the files' folder was not the one saved"

echo "end-to-end run passed"
