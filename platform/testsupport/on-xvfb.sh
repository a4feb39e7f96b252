#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb) with a window manager
# (openbox), through Qt's xcb platform, so that focus, activation, stacking
# and pop-ups behave as on a person's desktop: which window the keyboard goes
# to when a dialog closes is the window manager's decision, and a bare X
# server makes none.  Xvfb picks a free display itself (-displayfd), so
# programs run in parallel never race for one.  Where Xvfb is missing the
# program runs offscreen, and where openbox is missing on a bare server; each
# says so.
#
#   on-xvfb.sh PROGRAM [ARGS...]
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "on-xvfb: Xvfb is missing (apt-get install -y xvfb): running offscreen" >&2
  QT_QPA_PLATFORM=offscreen exec "$@"
fi

work=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 20 number <"$work/display"; then
  echo "on-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

# The window manager runs with the system's configuration, never the user's,
# and the program starts only once it manages the screen (openbox runs its
# start-up command then).
if command -v openbox >/dev/null; then
  mkfifo "$work/wm"
  exec 4<>"$work/wm"  # read and write: the open never waits for openbox
  DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" HOME="$work" \
    openbox --sm-disable --startup "sh -c 'echo ready >$work/wm'" >"$work/openbox.log" 2>&1 &
  wm=$!
  if ! read -r -t 20 _ <&4; then
    echo "on-xvfb: openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  exec 4>&-
else
  echo "on-xvfb: openbox is missing (apt-get install -y openbox): running with no window manager" >&2
fi

code=0
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@" || code=$?
exit $code
