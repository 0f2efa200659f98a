#!/usr/bin/env bash
# Builds the Debian package from an already built tree and checks its file
# list, its control fields, its desktop entry and AppStream metadata, its
# licence, both manual pages, lintian's verdict and that the packaged launcher
# runs the packaged program.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh --tests)"; exit 77; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/out/quimbly_1.1.0_$arch.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no quimbly_1.1.0_$arch.deb"; }

echo "-- file list"
dpkg-deb -c "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
lrwxrwxrwx root/root ./usr/bin/quimbly -> ../lib/quimbly/quimbly
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/quimbly/
-rw-r--r-- root/root ./usr/lib/quimbly/Quimbly.hlp
-rwxr-xr-x root/root ./usr/lib/quimbly/quimbly
-rwxr-xr-x root/root ./usr/lib/quimbly/quimbly-help
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/applications/
-rw-r--r-- root/root ./usr/share/applications/org.example.quimbly.desktop
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quimbly/
-rw-r--r-- root/root ./usr/share/doc/quimbly/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quimbly/copyright
drwxr-xr-x root/root ./usr/share/icons/
drwxr-xr-x root/root ./usr/share/icons/hicolor/
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/quimbly.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/48x48/
drwxr-xr-x root/root ./usr/share/icons/hicolor/48x48/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/quimbly.png
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/ja/
drwxr-xr-x root/root ./usr/share/man/ja/man1/
-rw-r--r-- root/root ./usr/share/man/ja/man1/quimbly.1.gz
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/quimbly.1.gz
drwxr-xr-x root/root ./usr/share/metainfo/
-rw-r--r-- root/root ./usr/share/metainfo/org.example.quimbly.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "file list differs"

echo "-- control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quimbly ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.1.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libjpeg62-turbo libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 fonts-ipafont-gothic; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package"
done
grep -q "libqt6test6\|libgtest" <<<"$depends" && fail "Depends names a test library"
[ "$(field Description | head -1)" = "picture viewer for BMP and JPEG files with a Japanese interface" ] ||
  fail "Description: $(field Description | head -1)"

echo "-- desktop entry"
dpkg-deb -x "$deb" "$work/root"
entry=$work/root/usr/share/applications/org.example.quimbly.desktop
desktop-file-validate "$entry" || fail "desktop entry not valid"
grep -qx 'Exec=quimbly %F' "$entry" || fail "Exec does not take files"
grep -qx 'MimeType=image/jpeg;image/bmp;' "$entry" || fail "MimeType missing"

echo "-- AppStream metadata"
# The installed tree as a software centre sees it: the metadata, and the
# desktop entry it launches.
appstreamcli validate-tree --no-net --pedantic --no-color "$work/root" >"$work/appstream" 2>&1 ||
  { cat "$work/appstream"; fail "appstreamcli validate-tree"; }
cat "$work/appstream"
grep -q '^[EWIP]:' "$work/appstream" && fail "appstreamcli has remarks"
grep -q '<release version="1.1.0"' "$work/root/usr/share/metainfo/org.example.quimbly.metainfo.xml" ||
  fail "metadata lacks the release"

echo "-- licence"
copyright=$work/root/usr/share/doc/quimbly/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "copyright is not machine-readable"
grep -qx 'Copyright: 2026 The Quimbly developers' "$copyright" || fail "copyright holder"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat (MIT) licence"
# The licence text is LICENSE's, word for word.
words() { tr -s ' \n' '\n\n' | sed '/^\.$/d; /^$/d'; }
sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | words >"$work/licence.expected"
sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/^ Permission is hereby granted/,$p' | words >"$work/licence.packaged"
diff -u "$work/licence.expected" "$work/licence.packaged" || fail "licence text differs from LICENSE"

echo "-- manual pages"
for page in man/man1/quimbly.1.gz man/ja/man1/quimbly.1.gz; do
  zcat "$work/root/usr/share/$page" | head -1 | grep -q '^\.TH QUIMBLY 1 .* "quimbly 1.1.0"' ||
    fail "$page is not the manual page of quimbly 1.1.0"
done
zcat "$work/root/usr/share/man/ja/man1/quimbly.1.gz" | grep -qx '\.SH 名前' || fail "Japanese page is not Japanese"

echo "-- the packaged launcher runs the packaged program"
[ "$("$work/root/usr/bin/quimbly" --version)" = "quimbly 1.1.0" ] || fail "launcher --version"

echo "-- lintian"
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
grep -q '^E: ' "$work/lintian" && fail "lintian reports errors"
echo "package test passed"
