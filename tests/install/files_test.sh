#!/usr/bin/env bash
# Installs the build into a prefix of its own and checks what a desktop and
# its tools read there: the programs and the data set where the layout puts
# them (no logs of the build tree's runs among the data), a desktop entry
# that desktop-file-validate passes and that starts the installed game, the
# icon in the hicolor theme at 48 to 256 pixels and as SVG, an AppStream
# metainfo that `appstreamcli validate --no-net --pedantic` passes without a
# remark, manual pages that man and groff render without a warning, and
# what screensaver settings read: XScreenSaver's description of zembra
# (named as its program is, labelled as the README's entry, with a text)
# and the screensaver entry of MATE's settings, which starts the installed
# zembra.
# Usage: files_test.sh <build folder> <work folder>
set -uo pipefail
for tool in desktop-file-validate appstreamcli man groff identify xmllint; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
source "$(dirname "$0")/install_session.sh"
install_begin "$1" "$2"
WORK=$(cd "$2" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in quorvel zembra; do
  [ -x "$BIN/$program" ] || fail "no program $BIN/$program"
done
[ -s "$DATA/800x600/Interface/common_skin/bmst.bin" ] || fail "no data set in $DATA"
[ -s "$DATA/machine-keys.txt" ] || fail "no list of the installation's registry keys"
strays=$(find "$DATA" -mindepth 1 \( -name '*.html' -o -name quorvel -o -name zembra \))
[ -z "$strays" ] || fail "logs or programs among the data: $strays"

entry=$SHARE/applications/quorvel.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Exec=\"$BIN/quorvel\"" "$entry" || fail "the desktop entry does not start $BIN/quorvel: $(grep ^Exec "$entry")"
grep -qx "Icon=quorvel" "$entry" || fail "the desktop entry names no icon quorvel"

hack=$SHARE/xscreensaver/config/zembra.xml
report=$(xmllint --noout "$hack" 2>&1) || fail "zembra.xml is no well-formed XML: $report"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$hack" 2>/dev/null)" = zembra ] ||
  fail "zembra.xml does not describe the program zembra"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$hack" 2>/dev/null)" = Quorvel ] ||
  fail "zembra.xml is not labelled Quorvel"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$hack" 2>/dev/null)" = --root ] ||
  fail "zembra.xml does not give the hack's --root"
description=$(xmllint --xpath 'normalize-space(/screensaver/_description)' "$hack" 2>/dev/null)
[ "${#description}" -gt 40 ] || fail "zembra.xml has no description: \"$description\""
case $description in *10000*) ;; *) fail "zembra.xml does not say when the saver is earned" ;; esac
saver_entry=$SHARE/applications/screensavers/zembra.desktop
# The category screensaver entries share is no main menu category; that hint
# is all the validator may say.
report=$(desktop-file-validate "$saver_entry" 2>&1) || fail "desktop-file-validate failed on $saver_entry: $report"
report=$(echo "$report" | grep -v 'hint: value "Screensaver;" for key "Categories"')
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Exec=\"$BIN/zembra\" --root" "$saver_entry" ||
  fail "the screensaver entry does not start $BIN/zembra --root: $(grep ^Exec "$saver_entry")"

for side in 48 64 128 256; do
  png=$SHARE/icons/hicolor/${side}x${side}/apps/quorvel.png
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${side}x${side}" ] || fail "no ${side}x${side} icon $png"
done
svg=$SHARE/icons/hicolor/scalable/apps/quorvel.svg
size=$(xmllint --xpath 'concat(/*[local-name()="svg"]/@width, "x", /*[local-name()="svg"]/@height)' "$svg" 2>&1)
[ "$size" = 64x64 ] || fail "the scalable icon $svg is no 64x64 SVG picture: $size"
# The window icon and the desktop's are one picture.
[ "$(compare -metric AE "$DATA/icons/101.bmp" "$SHARE/icons/hicolor/64x64/apps/quorvel.png" null: 2>&1)" = 0 ] ||
  fail "the 64x64 desktop icon differs from the window icon"

metainfo=$(ls "$SHARE"/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(echo "$metainfo" | wc -w)" = 1 ] || fail "not one metainfo file: $metainfo"
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate failed: $report"
echo "$report" | grep -q '^[EWIP]:' && fail "appstreamcli validate remarks: $(echo "$report" | grep '^[EWIP]:')"
grep -q '<launchable type="desktop-id">quorvel.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch quorvel.desktop"

for page in quorvel zembra; do
  file=$PREFIX/$INSTALL_MANDIR/man6/$page.6
  [ -s "$file" ] || { fail "no manual page $file"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$WORK/$page.txt")
  [ -z "$warnings" ] || fail "man -l $page.6: $warnings"
  grep -q "^ *$page - " "$WORK/$page.txt" || fail "man -l $page.6 shows no name line"
  warnings=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff -ww $page.6: $warnings"
done
[ "$failures" = 0 ] && echo "installed files: clean"
[ "$failures" = 0 ]
