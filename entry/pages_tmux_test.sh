#!/usr/bin/env bash
# The entry pages on the real terminal: zep_pages (a new declaration in
# Brazil) runs in a detached tmux session of 80 x 25. January's receipts
# 100000,00 and expenses 60000,00 are typed on page 2; page 3 shows lines 03
# to 10 with the option "S" and, typed, "N"; Tab turns all seven pages and
# Shift-Tab goes back in the pages' order (page 3 back to page 1); Esc and
# "Sim" end the declaration.
# Usage: pages_tmux_test.sh path/to/zep_pages path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

sock="zep-pages-$$"
session=pages
data=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$data"' EXIT
bash "$here/../tools/prepare_data.sh" "$data" "$zepdb" >/dev/null
tmux -L "$sock" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "cd '$data' && TERM=xterm-256color DIR2009='$data' '$bin'; echo EXITED:\$?; sleep 30"

screen() { tmux -L "$sock" capture-pane -p -t "$session"; }
row() { screen | sed -n "$(($1 + 1))p"; }
send() { tmux -L "$sock" send-keys -t "$session" "$@"; }
fail() {
  echo "FAIL: $1"
  screen
  exit 1
}
wait_for() {
  for _ in $(seq 1 50); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
wait_row() {
  for _ in $(seq 1 50); do
    if row "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.1
  done
  fail "row $1 never showed: $2"
}
# The page on the screen, by its title or, for page 7, its footer.
declare -A title=([1]="(1) IDENTIFICAÇÃO" [2]="(3) RECEITAS E DESPESAS" [3]="(4) APURAÇÃO DO RESULTADO"
  [4]="(7) MOVIMENTAÇÃO DO REBANHO" [5]="(8) BENS DA ATIVIDADE RURAL" [6]="(9) DIVIDAS VINCULADAS"
  [7]="Anote as informações que julgar importante")
on_page() { wait_for "${title[$1]}"; }

on_page 1
wait_row 0 "Indice    Help      CONTRIBUINTE DE TESTE"
wait_row 3 "111.444.777-35"
wait_row 9 "│Cod│% Part│Cond│Nome do Imóvel"

# Page 2: January's receipts and expenses; the last decimal ends each entry.
send Tab
on_page 2
send -l "100000,00"
wait_row 6 "Janeiro   │    100.000,00│"
send Right
send -l "60000,00"
wait_row 6 "│     60.000,00│"
wait_row 19 "TOTAIS   │    100.000,00│     60.000,00│"

# Page 3 with the option "S", then "N".
send Tab
on_page 3
wait_row 24 "<ESC>Fim | <TAB>Rebanho | <Alt_U>Calc. Dolar"
for check in "5:│01│ Receita Bruta Total" "5:│    100.000,00│" "6:│     60.000,00│" "7:│     40.000,00│" \
  "9:│     40.000,00│" "10:Receita Bruta     S  │" "10:│     20.000,00│" "11:│     20.000,00│" "14:│          0,00│" \
  "19:│     20.000,00│"; do
  wait_row "${check%%:*}" "${check#*:}"
done
send n Enter
for check in "10:Receita Bruta     N  │" "10:│     40.000,00│" "11:│     40.000,00│" "14:│          0,00│" "19:│          0,00│"; do
  wait_row "${check%%:*}" "${check#*:}"
done

# Tab through the pages that follow and round to page 1.
for page in 4 5 6 7 1; do
  send Tab
  on_page "$page"
done
# Shift-Tab on page 1 stays there; from page 7 it goes back to 6, 5, 4, 3
# and from page 3 to page 1.
send BTab
sleep 0.3
on_page 1
send F7
on_page 7
for page in 6 5 4 3 1; do
  send BTab
  on_page "$page"
done
if screen | grep -qF "${title[2]}"; then fail "Shift-Tab on page 3 showed page 2"; fi

# On page 1 Esc in the name hands the keyboard to the property list, whose
# Esc asks the end question; "Sim" ends the declaration with the lines as
# typed.
send Escape
sleep 0.3
wait_row 11 "│   │      │    │"
send Escape
sleep 0.3
wait_for "Termina  a  Declaração ?"
send S
wait_for "FIM Sim"
for line in 03:40.000,00 05:40.000,00 06:40.000,00 07:40.000,00 08:0,00 10:0,00; do
  wait_for "LINHA ${line%%:*} $(printf '%14s' "${line#*:}")"
done
wait_for "OPTA N"
echo "pages tmux test: all checks passed"
