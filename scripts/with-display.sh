#!/usr/bin/env bash
# Runs a command under an X display of its own: a virtual one (Xvfb, 1920x1080, 24-bit)
# started for the command and stopped after it, with Mesa's software OpenGL. The tests
# and benchmarks run this way, so they never open a window on the desktop of whoever
# runs them, nor type into it.
#
#   with-display.sh COMMAND...                  always a private virtual display
#   with-display.sh --current-if-any COMMAND... the current display when it answers
#                                               (playing the game), else a virtual one
#   SKARNEL_TEST_DISPLAY=current with-display.sh COMMAND...
#                                               the current display, still with software
#                                               OpenGL: to watch the tests run
set -u

use_current=""
if [ "${1:-}" = "--current-if-any" ]; then
  use_current="play"
  shift
elif [ "${SKARNEL_TEST_DISPLAY:-}" = "current" ]; then
  use_current="watch"
fi

if [ -n "${use_current}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  if [ "${use_current}" = "watch" ]; then
    echo "with-display: SKARNEL_TEST_DISPLAY=current: using the current display ${DISPLAY}." >&2
    export LIBGL_ALWAYS_SOFTWARE=1
    # Each test program moves HOME to a scratch folder: the display's key stays found.
    if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-}/.Xauthority" ]; then
      export XAUTHORITY="${HOME}/.Xauthority"
    fi
  fi
  exec "$@"
fi
if [ "${use_current}" = "watch" ]; then
  echo "with-display: SKARNEL_TEST_DISPLAY=current, but no display answers: starting a virtual one." >&2
fi

# The X server picks a free display number itself and writes it back (-displayfd), so two
# commands started at the same moment never race for the same number.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"${numfile}" >/dev/null 2>&1 &
xvfb=$!
trap 'kill ${xvfb} 2>/dev/null; wait ${xvfb} 2>/dev/null; rm -f "${numfile}"' EXIT
number=""
for _ in $(seq 1 300); do
  number=$(head -n 1 "${numfile}" 2>/dev/null | tr -dc '0-9')
  [ -n "${number}" ] && break
  kill -0 ${xvfb} 2>/dev/null || break
  sleep 0.1
done
if [ -z "${number}" ]; then
  echo "with-display: the virtual X display did not start" >&2
  exit 1
fi
export DISPLAY=":${number}"
# A private server needs no key; one the caller had would only name their display.
unset XAUTHORITY WAYLAND_DISPLAY
if [ "${use_current}" = "play" ] && [ -z "${SKARNEL_QUIET_DISPLAY:-}" ]; then
  echo "No display found: started a virtual X display ${DISPLAY} (Xvfb)." >&2
fi
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
# Mesa's software renderer: no GPU here, and results stay the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
exit $?
