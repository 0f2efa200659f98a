#!/usr/bin/env bash
# A HiDPI screen (QT_SCALE_FACTOR=2) under Xvfb + openbox: pictures with fine
# detail (noise in a 24-bit bitmap, two JPEGs, all larger than a thumbnail box)
# in the strip and in a resized picture window, each box compared device pixel
# for device pixel with quimbly-render render --ratio 2 of the same file at
# the box's logical size. A picture drawn at logical size and doubled by Qt
# differs in nearly every pixel.
# Usage: hidpi.sh BIN_DIR [SCREENSHOT_DIR]
set -euo pipefail
bin_dir=$1
shots=${2:-}
source "$(dirname "$0")/session.sh"
# 1280 x 800 logical pixels at 200 %.
start_x 2560x1600x24
export QT_SCALE_FACTOR=2
ratio=2

# Keeps what a failed comparison saw, for a person to look at.
keep() {  # NAME FILE...
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  local name=$1 file
  shift
  for file in "$@"; do cp "$file" "$shots/hidpi-$name-$(basename "$file")"; done
}

shot() {  # NAME: the whole screen
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  import -window root "$shots/hidpi-$1.png" 2>/dev/null || true
}
failure_details() { shot failure; }

# The screen's device pixels in a rectangle, as a PPM file.
capture() {  # X Y W H OUT
  import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage "$5"
}

client_size_is() { [ "$(client_geometry "$1" | cut -d' ' -f3,4)" = "$2 $3" ]; }  # WINDOW W H
window_gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }

hex_of() {  # "R,G,B" -> RRGGBB
  local r g b
  IFS=, read -r r g b <<<"$1"
  printf '%02x%02x%02x' "$r" "$g" "$b"
}

# Device pixels that differ between two pictures of the same size (the whole
# count when the sizes differ).
differing() {  # A B
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Waits up to 20 s (decoding runs behind the paint) until the device pixels
# of the box at X Y (device pixels of the screen) equal what quimbly-render
# draws of FILE in a box of LW x LH logical pixels with FLAGS on the holder's
# background BG; fails with the count of pixels that differ.
expect_box() {  # WHAT FILE X Y LW LH BG FLAGS...
  local what=$1 file=$2 x=$3 y=$4 lw=$5 lh=$6 bg=$7 diff=
  shift 7
  "$bin_dir/quimbly-render" render "$file" "$lw" "$lh" "$work/expected.ppm" "$@" \
    --background "$(hex_of "$bg")" --ratio "$ratio" || fail "quimbly-render could not draw $file"
  local dw dh
  read -r dw dh < <(identify -format '%w %h\n' "$work/expected.ppm")
  [ "$dw" = $((lw * ratio)) ] && [ "$dh" = $((lh * ratio)) ] || fail "quimbly-render wrote ${dw}x$dh for $what"
  local until=$((SECONDS + 20))
  while :; do
    capture "$x" "$y" "$dw" "$dh" "$work/shown.ppm"
    diff=$(differing "$work/shown.ppm" "$work/expected.ppm")
    [ "$diff" = 0 ] && { echo "$what: ${dw}x$dh device pixels as quimbly-render draws them"; return 0; }
    [ "$SECONDS" -lt "$until" ] || break
    sleep 0.2
  done
  keep "$(tr -c 'a-z0-9\n' - <<<"$what")" "$work/shown.ppm" "$work/expected.ppm"
  fail "$what: $diff of $((dw * dh)) device pixels differ from quimbly-render render --ratio $ratio"
}

prog=$work/prog
pics=$work/pictures
mkdir -p "$prog" "$pics"
cp "$bin_dir/quimbly" "$prog/"
# Every pixel of its own colour: a pixel drawn twice shows.
convert -size 480x360 xc:gray50 -seed 1 +noise Random -type TrueColor BMP3:"$pics/a-noise.bmp"
convert -size 1000x700 xc:gray50 -seed 2 +noise Random -quality 92 "$pics/b-wide.jpg"
convert -size 500x900 xc:gray50 -seed 3 +noise Random -quality 92 "$pics/c-tall.jpg"
bits=$(od -An -tu2 -j28 -N2 "$pics/a-noise.bmp" | tr -d ' ')
[ "$bits" = 24 ] || fail "the bitmap has $bits bits a pixel, not 24"
files=(a-noise.bmp b-wide.jpg c-tall.jpg)
printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" >"$prog/STATE.INI"

step "start the program at 200 %"
start_program "$prog/quimbly" || fail "main window did not appear"
read -r mx my mw mh < <(client_geometry "$main")
echo "main window client $mx,$my ${mw}x$mh device pixels"
# 720 logical pixels wide with its frame (openbox draws the frame in device pixels).
[ "$mw" -gt $((700 * ratio)) ] && [ "$mw" -le $((720 * ratio)) ] ||
  fail "main window is $mw device pixels wide, not 720 logical pixels at $ratio"

step "select the three pictures: each thumbnail box drawn on its 320 x 240 device pixels"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key Tab Tab Home shift+End
# The strip (152 logical pixels high) sits above the 22-pixel status bar; its
# boxes are 160 x 120 at 8, 8, 168 apart.
strip_top=$((my + mh - (22 + 152) * ratio))
box_y=$((strip_top + 8 * ratio))
strip_colour=$(pixel $((mx + 4 * ratio)) $((strip_top + 4 * ratio)))
for i in 0 1 2; do
  expect_box "thumbnail of ${files[$i]}" "$pics/${files[$i]}" $((mx + (8 + 168 * i) * ratio)) "$box_y" 160 120 \
    "$strip_colour" --center --proportional
done
shot thumbnails

step "open each picture and resize its window to 796 x 574 device pixels"
for i in 0 1 2; do
  xdotool mousemove $((mx + (8 + 168 * i + 80) * ratio)) $((box_y + 60 * ratio)) click 1
  view=$(wait_window "^$pics//*${files[$i]//./\\.}\$") || fail "no picture window for ${files[$i]}"
  view=$(head -1 <<<"$view")
  xdotool windowsize --sync "$view" 796 574 || true
  wait_until 100 client_size_is "$view" 796 574 ||
    fail "picture window of ${files[$i]} is $(client_geometry "$view" | cut -d' ' -f3,4), not 796 574"
  read -r vx vy vw vh < <(client_geometry "$view")
  # None of the pictures has the window's shape: its top left corner is in a
  # margin, the window's colour.
  window_colour=$(pixel "$vx" "$vy")
  expect_box "picture window of ${files[$i]}" "$pics/${files[$i]}" "$vx" "$vy" $((vw / ratio)) $((vh / ratio)) \
    "$window_colour" --center --proportional --stretch
  [ "$i" = 1 ] && shot picture-window
  xdotool windowactivate --sync "$view" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
  wait_until 50 window_gone "$view" || true
done

quit_main "$main"
echo "HiDPI run passed"
