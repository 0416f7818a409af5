#!/usr/bin/env bash
# Starts the real zep2009 in a detached tmux session of 80 x 25, sends keys
# and reads the screen back. Usage: e2e_tmux_test.sh path/to/zep2009
set -euo pipefail
bin=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

sock="zep-e2e-$$"
session=zep
data=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$data"' EXIT

tmux -L "$sock" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "cd '$data' && TERM=xterm-256color DIR2009='$data' '$bin'; echo EXITED:\$?; sleep 30"

screen() { tmux -L "$sock" capture-pane -p -t "$session"; }

# Waits until the screen shows a text; fails after five seconds.
wait_for() {
  for _ in $(seq 1 50); do
    if screen | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: the screen never showed: $1"
  screen
  exit 1
}

wait_for "ZEP2009"
keys_ok=0
check_key() {  # send-keys name, shown name
  tmux -L "$sock" send-keys -t "$session" "$1"
  wait_for "Tecla: $2 "
  keys_ok=$((keys_ok + 1))
}
check_key F5 F5
# Ctrl+F12 opens the diagnostics list from anywhere; closing it gives the
# screen back.
before=$(screen)
tmux -L "$sock" send-keys -t "$session" C-F12
wait_for "Informações compilação"
wait_for "Call =>"
tmux -L "$sock" send-keys -t "$session" Enter
for _ in $(seq 1 50); do [ "$(screen)" = "$before" ] && break; sleep 0.1; done
[ "$(screen)" = "$before" ] || { echo "FAIL: the screen did not come back after the diagnostics list"; screen; exit 1; }
check_key BTab Shift+Tab
check_key C-Left Ctrl+Left
check_key M-= Alt+=
check_key PPage PgUp
tmux -L "$sock" send-keys -t "$session" M-r
wait_for "EXITED:0"
echo "1 passed, 0 failed"
