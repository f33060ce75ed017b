# Sourced by the installation's tests: installs the build into a prefix of
# the test's own and tells whether a run changed anything in it.
#
#   install_begin <build folder> <work folder>     # PREFIX=<work>/prefix
# or, to run the installed programs (game_session.sh):
#   installed_session <build folder> <work folder> # read-only, XDG folders
#   installed_game_to_menu                         # first player Ann, main menu
#   installation_unchanged
#
# The layout comes from the build, in the environment: INSTALL_BINDIR,
# INSTALL_DATADIR (the data set), INSTALL_SHAREDIR and INSTALL_MANDIR, all
# relative to the prefix.

install_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$install_here/../app/game_session.sh"
source "$install_here/../saver/saver_session.sh"

install_begin() {
  mkdir -p "$2"
  local build work
  build=$(cd "$1" && pwd)
  work=$(cd "$2" && pwd)
  PREFIX=$work/prefix
  installation_writable  # a run cut short leaves it read-only
  rm -rf "$PREFIX"
  if ! cmake --install "$build" --prefix "$PREFIX" > "$work/install.log" 2>&1; then
    echo "FAIL: cmake --install failed: $(tail -3 "$work/install.log")"
    exit 1
  fi
  QGRAB=$build/tools/qgrab
  BIN=$PREFIX/$INSTALL_BINDIR
  DATA=$PREFIX/$INSTALL_DATADIR
  SHARE=$PREFIX/$INSTALL_SHAREDIR
}

installation_writable() {
  [ -d "${PREFIX:-}" ] && chmod -R u+w "$PREFIX"
  return 0
}

# Every file and folder of the installation with its kind and mode, then
# every file's checksum.
installation_listing() {
  (cd "$PREFIX" && find . -printf '%y %m %p\n' | LC_ALL=C sort &&
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$1"
}

# Installs, begins a session on the installed data set and plays the user
# of the read-only installation: HOME and the XDG folders in the work
# folder, no test variables naming the program's folders, and the working
# folder ELSEWHERE (PLAY_DIR, where game_start starts a program). The
# installation is made writable again whatever way the test ends.
installed_session() {
  install_begin "$1" "$2"
  session_begin "$DATA" "$2"
  unset QUORVEL_DATA_DIR QUORVEL_REGISTRY_DIR QUORVEL_GAME_DIR QUORVEL_WINDOWS_DIR
  export HOME=$WORK/home XDG_DATA_HOME=$WORK/xdg/data XDG_CONFIG_HOME=$WORK/xdg/config \
    XDG_STATE_HOME=$WORK/xdg/state XDG_CACHE_HOME=$WORK/xdg/cache
  ELSEWHERE=$WORK/elsewhere
  rm -rf "$HOME" "$WORK/xdg" "$ELSEWHERE" "$WORK/installed-"*
  mkdir -p "$HOME" "$ELSEWHERE"
  trap 'session_cleanup; installation_writable' EXIT
  chmod -R a-w "$PREFIX"
  installation_listing "$WORK/installed-before"
  PLAY_DIR=$ELSEWHERE
}

# The installed game started from ELSEWHERE; its first player Ann made, it
# stands in the main menu.
installed_game_to_menu() {
  game_start "$BIN/quorvel" || session_end
  first_player_ann
}

# Nothing new, gone or changed in the installation, and nothing left in
# the working folder or in HOME outside the XDG folders.
installation_unchanged() {
  installation_listing "$WORK/installed-after"
  cmp -s "$WORK/installed-before" "$WORK/installed-after" ||
    fail "the installation changed: $(diff "$WORK/installed-before" "$WORK/installed-after" | grep '^[<>]' | head -5)"
  [ -z "$(ls -A "$ELSEWHERE")" ] || fail "files were left in the working folder: $(ls -A "$ELSEWHERE")"
  [ -z "$(ls -A "$HOME")" ] || fail "files were left in HOME: $(ls -A "$HOME")"
}

# The registry stand-in's value NAME of the screensaver's key, or nothing.
machine_value() {
  grep -i "^\"$1\"=" "$XDG_CONFIG_HOME/quorvel/HKLM.reg" 2>/dev/null | head -1 | sed 's/^"[^"]*"=//'
}
