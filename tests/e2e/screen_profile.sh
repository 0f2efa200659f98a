#!/usr/bin/env bash
# The screen's own colour profile in the real program under Xvfb + openbox: a
# bitmap, an untagged JPEG and a Display P3 JPEG in the strip; the root
# window's _ICC_PROFILE set to Adobe RGB, changed to Display P3, made absurd
# and removed while they are shown, each thumbnail's screen pixel checked
# against quimbly-render drawing the same file for that profile; a start with
# the property already set, and one with QUIMBLY_SCREEN_PROFILE=off.
# Usage: screen_profile.sh BIN_DIR SCREEN_PROFILE
set -euo pipefail
bin_dir=$1
daemon=$2
source "$(dirname "$0")/session.sh"
start_x
"$daemon" delete

prog=$work/prog
pics=$work/pictures
mkdir -p "$prog" "$pics"
cp "$bin_dir/quimbly" "$prog/"
"$daemon" write "$work" || fail "could not write the test profiles"
convert -size 320x240 xc:'#e01010' BMP3:"$pics/a.bmp"
convert -size 320x240 xc:'#10c020' -quality 95 "$pics/b.jpg"
convert -size 320x240 xc:'#1020d0' ppm:"$work/c.ppm"
cjpeg -quality 95 -icc "$work/p3.icc" -outfile "$pics/c.jpg" "$work/c.ppm"
printf '[WINDOWS]\nTOP=40\nLEFT=60\nHEIGHT=520\nWIDTH=720\n[DIRECTORY]\nDIRECTORY=%s\n' "$pics" > "$prog/STATE.INI"

# What quimbly-render draws of FILE for a screen of PROFILE (none: sRGB), as "R,G,B".
expected() {  # FILE [PROFILE]
  "$bin_dir/quimbly-render" render "$1" 160 120 "$work/expected.ppm" --stretch ${2:+--display-profile "$2"} >/dev/null
  convert "$work/expected.ppm" -format "%[fx:int(255*p{80,60}.r+0.5)],%[fx:int(255*p{80,60}.g+0.5)],%[fx:int(255*p{80,60}.b+0.5)]" info:-
}

# The three thumbnails' screen pixels, "R,G,B R,G,B R,G,B".
thumbnails() {
  import -window root "$work/screen.png" 2>/dev/null
  local out=() x y
  y=$((strip_top + 8 + 60))
  for x in $((mx + 8 + 80)) $((mx + 176 + 80)) $((mx + 344 + 80)); do
    out+=("$(convert "$work/screen.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info:-)")
  done
  echo "${out[*]}"
}

# The three thumbnails for a screen of PROFILE, as quimbly-render draws them.
expected_all() {  # [PROFILE]
  echo "$(expected "$pics/a.bmp" "${1:-}") $(expected "$pics/b.jpg" "${1:-}") $(expected "$pics/c.jpg" "${1:-}")"
}

shown=
shows() { shown=$(thumbnails); [ "$shown" = "$1" ]; }

srgb=$(expected_all)
adobe=$(expected_all "$work/adobe.icc")
p3=$(expected_all "$work/p3.icc")
echo "sRGB:      $srgb"
echo "Adobe RGB: $adobe"
echo "P3:        $p3"
[ "$srgb" != "$adobe" ] && [ "$adobe" != "$p3" ] || fail "the profiles give no different pixels"

start_and_select() {  # [ENVIRONMENT...]
  start_program env "$@" "$prog/quimbly" || fail "main window did not appear"
  read -r mx my mw mh < <(client_geometry "$main")
  strip_top=$((my + mh - 22 - 152))
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key Tab Tab Home shift+End
}

step "no profile on the screen: sRGB as always"
start_and_select
wait_until 100 shows "$srgb" || fail "thumbnails show $shown, expected $srgb"

step "the screen publishes Adobe RGB: every thumbnail drawn again for it"
"$daemon" set "$work/adobe.icc"
wait_until 100 shows "$adobe" || fail "thumbnails show $shown, expected $adobe"

step "changed to Display P3"
"$daemon" set "$work/p3.icc"
wait_until 100 shows "$p3" || fail "thumbnails show $shown, expected $p3"

step "a property that is no profile: sRGB"
"$daemon" set-absurd
wait_until 100 shows "$srgb" || fail "thumbnails show $shown, expected $srgb"

step "Adobe RGB again, then removed: sRGB"
"$daemon" set "$work/adobe.icc"
wait_until 100 shows "$adobe" || fail "thumbnails show $shown, expected $adobe"
"$daemon" delete
wait_until 100 shows "$srgb" || fail "thumbnails show $shown, expected $srgb"
quit_main "$main"

step "started on a screen that publishes Adobe RGB (kept thumbnails of sRGB on disk)"
"$daemon" set "$work/adobe.icc"
start_and_select
wait_until 100 shows "$adobe" || fail "thumbnails show $shown, expected $adobe"
quit_main "$main"

step "QUIMBLY_SCREEN_PROFILE=off: sRGB whatever the screen says"
start_and_select QUIMBLY_SCREEN_PROFILE=off
wait_until 100 shows "$srgb" || fail "thumbnails show $shown, expected $srgb"
quit_main "$main"
echo "PASS"
