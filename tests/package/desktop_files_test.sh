#!/usr/bin/env bash
# Checks the files the desktop sees against each other, without building a
# package: the AppStream metadata (valid, named by the application id, its
# releases those of the package's changelog, the newest one the program's
# version), the desktop entry it launches, and the Japanese manual page in
# step with the English one (same options, files and environment, same
# version).
# Usage: desktop_files_test.sh SOURCE_DIR VERSION APP_ID
set -euo pipefail
desktop=$1/desktop
version=$2
id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for tool in appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh --tests)"; exit 77; }
done

metainfo=$desktop/$id.metainfo.xml
entry=$desktop/$id.desktop

echo "-- AppStream metadata"
# Pedantic: any remark at all fails, not only errors and warnings.
if ! appstreamcli validate --no-net --pedantic --no-color "$metainfo" >"$work/validate" 2>&1 ||
   grep -q '^[EWIP]:' "$work/validate"; then
  cat "$work/validate"
  fail "appstreamcli validate"
fi
grep -q "<id>$id</id>" "$metainfo" || fail "component id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable is not $id.desktop"
grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "project licence is not MIT"
desktop-file-validate "$entry" || fail "desktop entry not valid"
# What the metadata provides is what the desktop entry declares.
entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
meta_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
[ "$entry_types" = "$meta_types" ] || fail "media types: desktop entry [$entry_types], metadata [$meta_types]"

echo "-- releases follow the changelog"
# Both as a "VERSION DATE" line per release, then its items one to a line.
awk '
  /^[a-z0-9.+-]+ \(/ { version = $2; gsub(/[()]/, "", version); n = 0; next }
  /^  \* /           { items[++n] = substr($0, 5); next }
  /^    [^ ]/        { sub(/^ +/, ""); items[n] = items[n] " " $0; next }
  /^ -- /            { cmd = "date -u -d \"" substr($0, index($0, ">  ") + 3) "\" +%F"
                       cmd | getline date; close(cmd)
                       print version " " date
                       for (i = 1; i <= n; ++i) print "  " items[i] }
' "$desktop/changelog" >"$work/changelog.txt"
appstreamcli metainfo-to-news --format yaml "$metainfo" "$work/news.yml" >/dev/null
awk '
  /^Version: / { version = $2 }
  /^Date: /    { print version " " $2 }
  /^- /        { print "  " substr($0, 3) }
' "$work/news.yml" >"$work/metainfo.txt"
diff -u "$work/changelog.txt" "$work/metainfo.txt" || fail "metadata releases differ from desktop/changelog"
newest=$(head -1 "$work/changelog.txt" | cut -d' ' -f1)
[ "$newest" = "$version" ] || fail "newest changelog entry $newest, program version $version"

echo "-- the Japanese manual page is in step with the English one"
# Each page's options, files and environment variables, one per line.
page_facts() {
  local page=$1
  echo "header: $(sed -n 's/^\.TH \([^ ]*\) \([^ ]*\) "[^"]*" "\([^"]*\)".*/\1 \2 \3/p' "$page")"
  grep -oE '(^|[ "])(\\-\\-[a-z-]*|\\-[a-z]+)' "$page" | sed 's/^[ "]//; s/\\//g; s/^/option: /' | sort -u
  sed -n 's/^\.IR\{0,1\} \([/~$][^ ]*\).*/file: \1/p' "$page" | sed 's/\\//g' | sort -u
  awk '/^\.TP/ { getline; if ($0 ~ /^\.B [A-Z][A-Z0-9_]+$/) print "environment: " $2 }' "$page" | sort -u
}
page_facts "$desktop/quimbly.1" >"$work/en.txt"
page_facts "$desktop/quimbly.ja.1" >"$work/ja.txt"
cat "$work/en.txt"
grep -qx "header: QUIMBLY 1 quimbly $version" "$work/en.txt" || fail "English page is not of quimbly $version"
grep -q '^option: --help$' "$work/en.txt" && grep -q '^file: ' "$work/en.txt" &&
  grep -q '^environment: ' "$work/en.txt" || fail "no options, files or environment read from the English page"
diff -u "$work/en.txt" "$work/ja.txt" || fail "the Japanese page differs from the English one"
# Both pages render without a warning.
for page in quimbly.1 quimbly.ja.1; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$desktop/$page" 2>&1 >/dev/null | tee "$work/man.err"
  [ ! -s "$work/man.err" ] || fail "$page renders with warnings"
done

[ "$failed" = 0 ] && echo "desktop files test passed"
exit "$failed"
