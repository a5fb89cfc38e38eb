#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, otherwise a
# virtual one (Xvfb, 1920x1080, 24-bit) started for the command and stopped after it.
set -u

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi

for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
    display=":${n}"
    break
  fi
done
if [ -z "${display:-}" ]; then
  echo "with-display: no free display number" >&2
  exit 1
fi

if [ -z "${SKARNEL_QUIET_DISPLAY:-}" ]; then
  echo "No display found: starting a virtual X display ${display} (Xvfb)." >&2
fi
Xvfb "${display}" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill ${xvfb} 2>/dev/null; wait ${xvfb} 2>/dev/null' EXIT
export DISPLAY="${display}"
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
# Mesa's software renderer: no GPU here, and results stay the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
exit $?
