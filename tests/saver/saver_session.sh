# Sourced by the screensaver's whole-program tests, after game_session.sh.

# The registry key as the game leaves it: app_path is the game's folder in
# the game's own spelling (backslashes, closing separator); ScreenSaverIsAble
# the bytes given (TRUE_BYTES enables the saver). An empty argument leaves
# its value out.
write_key() {
  local app_path=$1 enabled=$2
  mkdir -p "$QUORVEL_REGISTRY_DIR"
  {
    echo "QUORVEL-REGISTRY 1"
    echo "[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]"
    [ -n "$app_path" ] && echo "\"app_path\"=sz:\"$(printf '%s' "$app_path" | sed 's|/|\\\\|g')\""
    [ -n "$enabled" ] && echo "\"ScreenSaverIsAble\"=binary:$enabled"
  } > "$QUORVEL_REGISTRY_DIR/HKLM.reg"
}
TRUE_BYTES="54 72 75 65 00"
LOWER_TRUE_BYTES="74 72 75 65 00"

# The error lines of a log, or nothing.
log_errors() { grep -o 'Error:</FONT></B> [^<]*' "$1" 2>/dev/null | head -3; }

# Waits until the saver's scene is drawn (start-up takes a while); its
# bubbles keep moving, so it never stands still, and the capture that shows
# it is left in now.rgb as it is.
scene_drawn() {
  local i
  for i in $(seq 1 600); do
    shot "$WORK/now.rgb" &&
      [ "$(convert -size 800x600 -depth 8 "rgb:$WORK/now.rgb" -format '%k' info:)" -gt 1000 ] && return 0
    sleep 0.1
  done
  return 1
}
