#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb), through Qt's xcb
# platform, so that focus, activation and pop-ups behave as on a desktop.
# Xvfb picks a free display itself (-displayfd), so programs run in parallel
# never race for one.  Where Xvfb is missing the program runs offscreen, and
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
cleanup() {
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

code=0
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@" || code=$?
exit $code
