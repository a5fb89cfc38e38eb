#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, otherwise a
# virtual one (Xvfb, 1920x1080, 24-bit) started for the command and stopped after it.
set -u

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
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
if [ -z "${SKARNEL_QUIET_DISPLAY:-}" ]; then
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
