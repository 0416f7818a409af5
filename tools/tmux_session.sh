# Sourced by the tmux tests: the real zep2009 in a detached tmux session on a
# data folder prepared as `make run` prepares it, and the helpers that send
# keys and read the screen back. The caller sets `bin` (the program) and
# `zepdb` first; the session and the folder go when the script exits.
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

sock="zep-tmux-$$"
session=zep
data=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$data"' EXIT
bash "$(dirname "${BASH_SOURCE[0]}")/prepare_data.sh" "$data" "$zepdb" >/dev/null

# Starts the program in a fresh session (80 x 25 unless given); its exit
# status is shown after it. A second, idle session keeps the server alive:
# killing the last session makes tmux exit, and a new session asked for while
# it is going down fails with "server exited unexpectedly".
start() {
  tmux -L "$sock" has-session -t keep 2>/dev/null ||
    tmux -L "$sock" -f /dev/null new-session -d -s keep "sleep 86400"
  tmux -L "$sock" kill-session -t "$session" 2>/dev/null || true
  tmux -L "$sock" -f /dev/null new-session -d -s "$session" -x "${1:-80}" -y "${2:-25}" \
    "cd '$data' && TERM=xterm-256color DIR2009='$data' '$bin'; echo EXITED:\$?; sleep 30"
}

screen() { tmux -L "$sock" capture-pane -p -t "$session"; }
row() { screen | sed -n "$(($1 + 1))p"; }
send() { tmux -L "$sock" send-keys -t "$session" "$@"; }

fail() {
  echo "FAIL: $1"
  screen
  exit 1
}

# Waits until the screen shows a text; fails after five seconds.
wait_for() {
  for _ in $(seq 1 50); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Waits until screen row r (from 0) holds a text.
wait_row() {
  for _ in $(seq 1 50); do
    if row "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.1
  done
  fail "row $1 never showed: $2"
}

# Escape, then the pause that keeps the next key from reading as Alt+key.
escape() {
  send Escape
  sleep 0.25
}

checks=0
pass() { checks=$((checks + 1)); }

# Types a text and gives the program a moment to take it.
type_text() {
  send -l "$1"
  sleep 0.1
}

# Starts the program and opens the declaration in Brazil (" Atividade no
# &Brasil ", Alt+B) of a CPF the register does not hold yet ("Inclui?",
# "Sim"); page 1 is on the screen then.
new_taxpayer() {
  start
  wait_for "Terminal 00   ZEP Versão"
  send M-b
  wait_for "C P F"
  send -l "$1"
  wait_for "Inclui?"
  send S
  wait_for "(1) IDENTIFICAÇÃO"
}

# Sets `xb`, the other dBASE engine's test tool (shared/tools/xbase beside
# the repository), or stops the test when it is not there.
other_engine() {
  xb="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/shared/tools/xbase/xb"
  [ -x "$xb" ] || { echo "the other engine's xb is not at $xb"; exit 1; }
}

# Leaves the program from the main menu (Alt+R, "Sim") and waits for its
# exit status 0.
quit_program() {
  send M-r
  wait_for "Confirma saída do sistema"
  send s
  wait_for "EXITED:0"
}

# Where the end question is one Esc away: "Sim" saves; no income-tax program
# folders are set up, so the save says so ("Ok"); the CPF prompt comes back
# and Esc returns to the menu; the folder holds the saved tables then.
end_declaration() {
  escape
  wait_for "Termina  a  Declaração ?"
  send S
  wait_for "necessitam ser transferidos para o QX2009"
  send Enter
  wait_for "┌───C P F"
  escape
  wait_row 0 "Declaracao"
  pass
}
