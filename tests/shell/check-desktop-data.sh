#!/usr/bin/env bash
# Checks Halvik's desktop files with the desktops' own tools.
#   check-desktop-data.sh entry FILE.desktop
#   check-desktop-data.sh metainfo FILE.metainfo.xml
#   check-desktop-data.sh mime PACKAGE.xml FILE.desktop
#   check-desktop-data.sh install BUILD_DIR     (cmake --install into a scratch prefix)
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 is missing: run scripts/setup"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Every type the entry declares is known once the package is in a MIME
# database, and *.Rdx names it in any letter case.
check_mime() {
  local package=$1 entry=$2
  need update-mime-database
  mkdir -p "$scratch/mime/packages"
  cp "$package" "$scratch/mime/packages/"
  XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime" >"$scratch/mime.log" 2>&1 || { cat "$scratch/mime.log" >&2; fail "update-mime-database rejects $package"; }
  [ -s "$scratch/mime.log" ] && { cat "$scratch/mime.log" >&2; fail "update-mime-database warns about $package"; }
  local types
  types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' ')
  [ -n "$types" ] || fail "$entry declares no MIME type"
  for t in $types; do
    grep -qx "$t" "$scratch/mime/types" || fail "$t is not in the MIME database"
    grep -q ":$t:\*\.rdx\(:\|$\)" "$scratch/mime/globs2" || fail "*.rdx does not name $t"
    # A third field would be flags; "cs" would make the pattern case-sensitive.
    grep ":$t:\*\.rdx" "$scratch/mime/globs2" | grep -q ':cs' && fail "*.rdx must not be case-sensitive"
  done
  echo "ok: $types"
}

png_size() { # width x height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_install() {
  local build=$1 prefix=$scratch/prefix
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "cmake --install"; }
  local id=org.halvik.Halvik
  for f in bin/halvik share/halvik/Alarm.Wav \
           share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
           share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
  done
  [ -x "$prefix/bin/halvik" ] || fail "bin/halvik is not executable"
  [ "$(png_size "$prefix/share/icons/hicolor/48x48/apps/$id.png")" = 48x48 ] || fail "the 48 px icon is not 48x48"
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"
  # What the entry names is there: its program and its icon.
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$id.desktop")
  icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/$id.desktop")
  [ -x "$prefix/bin/$exec" ] || fail "the entry runs $exec, which is not installed"
  [ "$icon" = "$id" ] || fail "the entry's icon $icon is not the installed icon"
  need appstreamcli
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
  echo "ok: installed tree"
}

case "${1:-}" in
  entry)
    need desktop-file-validate
    out=$(desktop-file-validate "$2" 2>&1) || { echo "$out" >&2; fail "desktop-file-validate $2"; }
    [ -z "$out" ] || { echo "$out" >&2; fail "desktop-file-validate has remarks on $2"; }
    echo "ok: $2" ;;
  metainfo)
    need appstreamcli
    appstreamcli validate --no-net "$2" || fail "appstreamcli validate $2" ;;
  mime) check_mime "$2" "$3" ;;
  install) check_install "$2" ;;
  *) echo "usage: $0 entry|metainfo|mime|install ..." >&2; exit 2 ;;
esac
