#!/usr/bin/env bash
# Runs the game from its home directory. Unless SKARNEL_SCORE_SERVER names a score
# server, the bundled one is started on 127.0.0.1:8518 with its database beside the
# game's state, and stopped (SIGTERM, a clean stop) when the game ends.
# Usage: play.sh BUILD_BIN_DIR GAME_HOME
set -euo pipefail

bin="$1"
home="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$home"
cd "$home"

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
trap stop_server EXIT

if [ -z "${SKARNEL_SCORE_SERVER:-}" ]; then
  "$bin/skarnel-scores" --listen 127.0.0.1:8518 --database "$home/scores.db" 2>>"$home/scores.log" &
  server_pid=$!
  echo "Score server on http://127.0.0.1:8518/ (log: $home/scores.log)"
fi

status=0
"$here/with-display.sh" --current-if-any "$bin/skarnel" || status=$?
stop_server
exit "$status"
