#!/usr/bin/env bash
# Runs a command in the environment of a contributor at their desktop, then checks that
# it kept out of their session. The contributor has an X display (a virtual one started
# here), a score server of their own (a listener that records every connection), their
# own score keyword, PulseAudio as OpenAL's backend and a saved game in their data
# folder. The run fails when a window appeared on their display, a connection reached
# their listener, or their saved game changed.
#
#   scripts/as-contributor.sh make test
#   scripts/as-contributor.sh ctest --test-dir build -R 'GameFlow|Program'
#
# Exit status: the command's when it failed, otherwise 1 when a check failed, else 0.
# Each failed check prints one line starting with "as-contributor:".
set -u

if [ $# -eq 0 ]; then
  echo "usage: as-contributor.sh COMMAND..." >&2
  exit 2
fi

readonly kStartTries=300        # tenths of a second for each helper to come up
readonly kKeyword="a contributor's own keyword"

scratch=$(mktemp -d)
xvfb="" watcher="" listener=""
stop() {
  local pid
  for pid in ${watcher} ${listener} ${xvfb}; do
    kill "${pid}" 2>/dev/null
    wait "${pid}" 2>/dev/null
  done
  rm -rf "${scratch}"
}
trap stop EXIT

fail_setup() {
  echo "as-contributor: $1" >&2
  exit 1
}

# waits for a line matching $2 in file $1; false after kStartTries tenths of a second
wait_for_line() {
  for _ in $(seq 1 ${kStartTries}); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# --- Their display, and a watcher of every window created or mapped on it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"${scratch}/display" >/dev/null 2>&1 &
xvfb=$!
wait_for_line "${scratch}/display" '[0-9]' || fail_setup "their X display did not start"
export DISPLAY=":$(head -n 1 "${scratch}/display" | tr -dc '0-9')"
for _ in $(seq 1 ${kStartTries}); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

# The root window's substructure events report every top-level window created, mapped
# or reparented on the display, however briefly it lived: nothing is missed between two
# samples. A probe window proves the watcher listens before the command starts.
xev -root -event substructure >"${scratch}/windows" 2>&1 &
watcher=$!
for _ in $(seq 1 ${kStartTries}); do
  xev -name as-contributor-probe >/dev/null 2>&1 &
  probe=$!
  sleep 0.2
  kill "${probe}" 2>/dev/null
  wait "${probe}" 2>/dev/null
  grep -q "MapNotify" "${scratch}/windows" && break
done
grep -q "MapNotify" "${scratch}/windows" || fail_setup "cannot watch the windows of their display"
sleep 0.2  # the probe's last events
before_windows=$(wc -l <"${scratch}/windows")

# --- Their score server: a listener that records every connection it accepts.
socat -d -d TCP-LISTEN:0,bind=127.0.0.1,fork,reuseaddr EXEC:/bin/true 2>"${scratch}/listener" &
listener=$!
wait_for_line "${scratch}/listener" 'listening on' || fail_setup "their score server did not start"
port=$(grep -m 1 -o 'listening on .*:[0-9]*' "${scratch}/listener" | grep -o '[0-9]*$')

# --- Their saved game, under their data folder.
data="${scratch}/data"
mkdir -p "${data}/skarnel"
saved="${data}/skarnel/.lumostate"
printf '%s' 'a saved game of the contributor|1|2|3|' >"${saved}"
touch -d '2001-02-03 04:05:06' "${saved}"
cp -p "${saved}" "${scratch}/saved-copy"
saved_stamp=$(stat -c '%s %Y' "${saved}")

export SKARNEL_SCORE_SERVER="127.0.0.1:${port}"
export SKARNEL_SCORE_KEYWORD="${kKeyword}"
export ALSOFT_DRIVERS=pulse
export XDG_DATA_HOME="${data}"
unset LIBGL_ALWAYS_SOFTWARE SKARNEL_TEST_DISPLAY

"$@"
status=$?

# --- The checks, one line each.
failed=0
if ! kill -0 "${watcher}" 2>/dev/null; then
  echo "as-contributor: the window watcher on their display stopped during the run" >&2
  failed=1
fi
windows=$(tail -n +"$((before_windows + 1))" "${scratch}/windows" | grep -c -E '^(CreateNotify|MapNotify|ReparentNotify)')
if [ "${windows}" -gt 0 ]; then
  echo "as-contributor: ${windows} window event(s) on their display ${DISPLAY} (created, mapped or reparented)" >&2
  failed=1
fi
connections=$(grep -c 'accepting connection' "${scratch}/listener")
if [ "${connections}" -gt 0 ]; then
  echo "as-contributor: ${connections} connection(s) reached their score server ${SKARNEL_SCORE_SERVER}" >&2
  failed=1
fi
if [ ! -f "${saved}" ] || ! cmp -s "${saved}" "${scratch}/saved-copy" || [ "$(stat -c '%s %Y' "${saved}")" != "${saved_stamp}" ]; then
  echo "as-contributor: their saved game under XDG_DATA_HOME changed" >&2
  failed=1
fi

if [ "${status}" -ne 0 ]; then
  exit "${status}"
fi
exit "${failed}"
