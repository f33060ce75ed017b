# Sourced by the whole-program tests, after game_session.sh and
# session_begin: the window managers of the large desktops on the session's
# display, each started the least way it runs there, and icewm with its task
# bar, a small manager that guards the focus as kwin does.
#
#   start_desktop_manager mutter|kwin|xfwm4|icewm|openbox   # exits 77 when it is missing
#
# xfwm4 comes with its compositor and xfce4-panel as a panel along the top
# (DESKTOP_PANEL pixels high, its strut reserving them; on the monitor that
# RandR calls DESKTOP_PANEL_OUTPUT where that is set). Each gets a session
# bus of the test's own, and a home, configuration, cache and runtime folder
# inside the work folder (nothing is written outside it). The function
# returns once the manager really manages the screen (its check window is
# named on the root window and names itself) and the panel's strut is in
# the work area; everything it started ends with the test.

DESKTOP_PANEL=27

start_desktop_manager() {
  local name=$1 command
  case $name in
    mutter) command=(mutter --x11 --replace --sm-disable) ;;
    kwin) command=(kwin_x11 --replace) ;;
    xfwm4) command=(xfwm4 --replace --compositor=on) ;;
    icewm) command=(icewm --replace) ;;
    openbox) command=(openbox --replace --sm-disable) ;;
    *) fail "no desktop manager called $name"; session_end ;;
  esac
  desktop_tools "${command[0]}" dbus-daemon xprop
  [ "$name" != xfwm4 ] || desktop_tools xfce4-panel
  desktop_folders
  [ "$name" != mutter ] || [ -z "${SESSION_MONITORS:-}" ] || mutter_monitors
  trap 'desktop_cleanup; session_cleanup' EXIT
  desktop_bus || { fail "no session bus could be started"; session_end; }
  desktop_run "$name" "${command[@]}"
  manager_managing "$name" || { fail "$name never managed the screen (log: $WORK/$name.log)"; session_end; }
  [ "$name" != xfwm4 ] || start_top_panel
}

desktop_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "SKIP: $tool is not installed (scripts/setup --tests installs it)"; exit 77; }
  done
}

# A desktop's user, in the work folder: what the managers write (their
# settings, caches, sockets) stays there.
desktop_folders() {
  export HOME="$WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  rm -rf "$HOME" "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Every process started here leads a process group of its own (setsid
# without a fork keeps it the shell's child): what it starts in turn, the
# bus's activated services among them, ends with the group.
desktop_groups=()
desktop_run() {
  local name=$1
  shift
  setsid "$@" >"$WORK/$name.log" 2>&1 &
  desktop_groups+=($!)
  [ "$name" = bus ] || [ "$name" = panel ] || wm_pid=$!
}

# Mutter lays monitors out anew as it starts, each at its own preferred
# mode (a dummy output has no preferences: the largest), unless its
# configuration names the layout: the layout of dummy_monitors.sh, each
# output with the mode xrandr gave it (at its own refresh rate).
mutter_monitors() {
  local rect i=0 w h x y rate modes
  modes=$(xrandr --verbose 2>/dev/null)
  {
    echo '<monitors version="2"><configuration>'
    for rect in "${monitors[@]}"; do
      read -r w h x y <<< "${rect//[x+]/ }"
      rate=$(awk -v o="DUMMY$i" '
        $1 == o { on = 1; next } /^[^ \t]/ { on = 0 }
        on && /\*current/ { c = 1 } on && c && /v: .*clock/ { print $NF; exit }' <<< "$modes" | tr -d 'Hz')
      echo "<logicalmonitor><x>$x</x><y>$y</y><scale>1</scale>$([ "$i" = 0 ] && echo '<primary>yes</primary>')"
      echo "<monitor><monitorspec><connector>DUMMY$i</connector><vendor>unknown</vendor><product>unknown</product>"
      echo "<serial>unknown</serial></monitorspec><mode><width>$w</width><height>$h</height><rate>$rate</rate></mode>"
      echo "</monitor></logicalmonitor>"
      i=$((i + 1))
    done
    echo '</configuration></monitors>'
  } >"$XDG_CONFIG_HOME/monitors.xml"
}

# A session bus of the test's own; its address reaches every program
# started later.
desktop_bus() {
  local i
  rm -f "$WORK/bus-address"
  desktop_run bus dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/bus-address"
  for i in $(seq 1 200); do
    if [ -s "$WORK/bus-address" ]; then
      DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus-address")
      export DBUS_SESSION_BUS_ADDRESS
      return 0
    fi
    kill -0 "${desktop_groups[-1]}" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Whether the manager comes to name a check window that exists and names
# itself (a manager taking over may leave the last one's name for a moment).
manager_managing() {
  local i check
  for i in $(seq 1 1200); do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$')
    [ -n "$check" ] &&
      xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check\$" &&
      xprop -id "$check" -notype _NET_WM_NAME >/dev/null 2>&1 && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# xfce4-panel with one panel along the top of the screen holding the task
# list, from a configuration of the test's own (with none the panel asks
# which to use). Returns once the manager's work area starts below it.
start_top_panel() {
  local channel="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" i
  mkdir -p "$channel"
  cat >"$channel/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="$((DESKTOP_PANEL - 1))"/>
      ${DESKTOP_PANEL_OUTPUT:+<property name="output-name" type="string" value="$DESKTOP_PANEL_OUTPUT"/>}
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
  </property>
</channel>
EOF
  desktop_run panel xfce4-panel --disable-wm-check
  for i in $(seq 1 1200); do
    [ "$(work_area_top)" = "$DESKTOP_PANEL" ] && return 0
    kill -0 "${desktop_groups[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  fail "the panel never reserved the top $DESKTOP_PANEL px (work area top: $(work_area_top); log: $WORK/panel.log)"
  session_end
}
work_area_top() { xprop -root -notype _NET_WORKAREA 2>/dev/null | awk -F', *' '{ print $2 }'; }

# The manager's states of the game window, its _NET_WM_STATE and WM_STATE,
# on one line.
window_states_now() { xprop -id "$wid" _NET_WM_STATE WM_STATE 2>/dev/null | tr -s '\t\n' '  '; }
# Whether they hold every pattern given.
states_hold() {
  local state pattern
  state=$(window_states_now)
  for pattern in "$@"; do grep -q -- "$pattern" <<< "$state" || return 1; done
}

# Ends every group started here, the bus last, and waits for them: a
# group still there after 10 s is killed.
desktop_cleanup() {
  local group i
  [ -n "${pid:-}" ] && kill -KILL $(pgrep -P "$pid") "$pid" 2>/dev/null
  for ((i = ${#desktop_groups[@]} - 1; i >= 0; i--)); do
    group=${desktop_groups[i]}
    kill -TERM -- "-$group" 2>/dev/null || continue
    for _ in $(seq 1 100); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$group" 2>/dev/null
    wait "$group" 2>/dev/null
  done
  desktop_groups=()
  wm_pid=
}
