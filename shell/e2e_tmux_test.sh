#!/usr/bin/env bash
# Starts the real zep2009 in a detached tmux session of 80 x 25 on a data
# folder prepared as `make run` prepares it, sends keys and reads the screen
# back: the title screen and the menu bar, each pull-down on Alt and its hot
# letter with its description on row 24, the diagnostics list on Ctrl+F12,
# Ctrl+C ignored, the exit through Alt+R and "Sim" with the terminal given
# back, and then every table the program wrote passes `zepdb check`; then the
# exit through Alt+T with its reorganisation, and a stop by SIGTERM.
# Usage: e2e_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
start

# The title screen under the menu bar; no dialog stands in the way.
wait_for "Terminal 00   ZEP Versão Lib.V"
wait_row 0 "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
if screen | grep -qF "Ok"; then fail "a dialog stands over the start-up screen"; fi
pass

# Each pull-down opens on Alt and its hot letter, with the description of its
# first item on row 24.
pulldown() {  # key, a caption of the pull-down, the first item's description
  send "$1"
  wait_for "$2"
  wait_row 24 "$3"
  escape
  pass
}
pulldown M-l "Atividade no Exterior" "Contribuinte com atividade no Brasil - Criacao ou alteracao dos dados."
pulldown M-p "Valor do Dolar" "Seleciona drive e a pasta para guardar dados temporarios"
pulldown M-s "1-Atividade Rural" "Selecione O QUE será impresso."
pulldown M-i "imp Nao Dos" "Inicia a Impressao conforme a selecao"
pulldown M-k "Recuperar a copia" "Faz a copia de seguranca dos bancos de dados"
# Alt+R runs "Sair" at once (its shortcut); its pull-down is reached from the
# one before it.
send M-k
wait_for "Recuperar a copia"
send Right
wait_row 24 "Sai do programa"
escape
pass

# The description follows the current item.
send M-l
wait_for "Atividade no Exterior"
send Down
wait_row 24 "Contribuinte com atividade no Exterior - Criacao ou alteracao dos dados."
escape
pass

# Ctrl+F12 opens the diagnostics list from anywhere; closing it gives the
# screen back.
before=$(screen)
send C-F12
wait_for "Informações compilação"
wait_for "Call =>"
wait_for "Fechar"
send Enter
for _ in $(seq 1 50); do [ "$(screen)" = "$before" ] && break; sleep 0.1; done
[ "$(screen)" = "$before" ] || fail "the screen did not come back after the diagnostics list"
pass

# The break key does not stop the program.
send C-c
sleep 0.3
wait_row 0 "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

# Alt+R asks first; "Sim" ends the program and the terminal is given back.
send M-r
wait_for "Confirma saída do sistema"
send s
wait_for "EXITED:0"
[ "$(tmux -L "$sock" display-message -p -t "$session" '#{alternate_on}')" = 0 ] ||
  fail "the terminal was left in the program's screen"
screen | grep -qF "Declaracao" && fail "the menu bar was left on the terminal"
pass

# Every table the program wrote passes the engine's check.
check_tables() {
  shopt -s nullglob nocaseglob
  for table in "$data"/*.dbf; do
    stem=${table%.*}
    indexes=()
    for cdx in "$stem".cdx "$stem"B.cdx "$stem"C.cdx; do [ -f "$cdx" ] && indexes+=("$cdx"); done
    "$zepdb" check "$table" "${indexes[@]}" >/dev/null || fail "zepdb check failed on $1: $table"
  done
  shopt -u nullglob nocaseglob
}
check_tables "the first run"
pass

# Alt+T ends at once after reorganising the working folder; the packed and
# reindexed tables still pass the check.
start
wait_row 0 "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
send M-t
wait_for "EXITED:0"
[ "$(tmux -L "$sock" display-message -p -t "$session" '#{alternate_on}')" = 0 ] ||
  fail "Alt+T left the terminal in the program's screen"
check_tables "the reorganisation"
pass

# In a terminal smaller than 80 x 25 the program asks for room, and draws
# its screen once it has it.
start 70 20
wait_for "ZEP2009: aumente o terminal para 80 x 25"
tmux -L "$sock" resize-window -t "$session" -x 80 -y 25
wait_row 0 "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

# Stopped by SIGTERM, the program still gives the terminal back.
shell_pid=$(tmux -L "$sock" display-message -p -t "$session" '#{pane_pid}')
program_pid=""
for stat in /proc/[0-9]*/stat; do  # the shell's child (no procps needed)
  read -r pid _ _ ppid _ < "$stat" 2>/dev/null || continue
  [ "$ppid" = "$shell_pid" ] && program_pid=$pid
done
[ -n "$program_pid" ] || fail "the program's process was not found"
kill -TERM "$program_pid"
wait_for "EXITED:"
[ "$(tmux -L "$sock" display-message -p -t "$session" '#{alternate_on}')" = 0 ] ||
  fail "SIGTERM left the terminal in the program's screen"
screen | grep -qF "Declaracao" && fail "the menu bar was left on the terminal after SIGTERM"
pass

echo "$checks passed, 0 failed"
