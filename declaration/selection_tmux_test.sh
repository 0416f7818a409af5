#!/usr/bin/env bash
# Taxpayer selection in the real zep2009, in a detached tmux session of
# 80 x 25, over a register of three taxpayers loaded beside the program:
# the CPF prompt's PgDn/PgUp, the F1, F2 and F3 lists with their jump key,
# the search by name (a partial name opens the list, an exact one loads at
# once), a CPF typed, a new taxpayer through " Atividade no &Exterior ",
# Alt+W, the end with "Sim", a second edit ended with "Ignore", empty pages
# for the next taxpayer, the take-over with F4 of a declaration whose program
# was killed mid-edit, the notes view of F11, and the whole name of a
# taxpayer of another working folder. The other dBASE engine then reads
# what was stored.
# Usage: selection_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
other_engine

menu="Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
carlos="111.444.777-35  CARLOS ALBERTO"
ana="222.333.444-05  ANA MARIA"
bruno="529.982.247-25  BRUNO SOUZA"

# The first start creates the working folder's tables; the register then
# gets three taxpayers whose CPF, name and status orders all differ, and its
# three index files are built again over them.
start
wait_for "$menu"
quit_program
# Register rows (CPF, status, name on standard input) into the empty
# register of a folder, with its three index files.
fill_register() {  # folder
  local n=0
  while read -r cpf status name; do
    n=$((n + 1))
    printf '%d| |%s| |%-47s| |%d|0.00|0.00|%-40s|T' "$n" "$cpf" "$name" "$status" ""
    for _ in $(seq 1 10); do printf '|0.00'; done
    printf '|0\n'
  done >"$1/register.txt"
  "$zepdb" load "$1/ZEP909.dbf" "$1/register.txt" >/dev/null
  for index in "CPF ZEP909" "UPPER(NOMECONTR) ZEP909B" "ESTATUS ZEP909C"; do
    "$zepdb" index "$1/ZEP909.dbf" "${index% *}" "$1/${index#* }.cdx" >/dev/null
  done
}
# A second working folder of the list holds one taxpayer of its own.
other="$data/Outra"
mkdir "$other"
cp "$data/ZEP909.dbf" "$other/"
fill_register "$other" <<'ROWS'
44455566619 2 ELISA NA OUTRA
ROWS
printf '2| |N|%-40s\n' "$other" >"$data/list.txt"
"$zepdb" load "$data/DIRAR00.dbf" "$data/list.txt" >/dev/null
fill_register "$data" <<'ROWS'
11144477735 1 CARLOS ALBERTO
22233344405 3 ANA MARIA
52998224725 2 BRUNO SOUZA
ROWS
pass

# The taxpayer in the selection window (screen row 17).
shown() { wait_row 17 "$1"; }
# An open taxpayer list with these names on its first rows, in this order.
listed() {
  wait_for "Nro. de Declaraçoes.    3"
  wait_row 9 "│$1"
  wait_row 10 "│$2"
  wait_row 11 "│$3"
}
# A CPF prompt emptied, which opens the search by name, and the name typed.
by_name() {
  send Home C-y Enter
  wait_row 17 "│    .   .   -  "
  type_text "$1"
  send Enter
}
# The end question answered; "Sim" goes through the warning that no
# income-tax program folder holds the taxpayer. The prompt is back when its
# keys are on the status line again (the save clears it when done).
end_with() {
  wait_for "Termina  a  Declaração ?"
  send "$1"
  if [ "$1" = S ]; then
    wait_for "necessitam ser transferidos para o QX2009"
    send Enter
  fi
  wait_row 24 "F1 Nome F2 CPF F3 Status F4 Ultima declaração F7 Pastas F11 Pendências"
}
# Waits until the other engine reads a line holding `text` in TABLE.
read_back() {  # table, text
  local out="$data/read"
  mkdir -p "$out"
  for _ in $(seq 1 50); do
    if "$xb" dump "$data/$1.dbf" "$out" >/dev/null 2>&1 && grep -qF -- "$2" "$out/$1.records.txt"; then return 0; fi
    sleep 0.1
  done
  fail "$1 as the other engine reads it lacks $2: $(cat "$out/$1.records.txt" 2>/dev/null)"
}

start
wait_for "$menu"
send M-b
wait_for "F1 Nome F2 CPF F3 Status F4 Ultima declaração F7 Pastas F11 Pendências"
shown "$carlos"

# PgDn and PgUp walk the register in CPF order; at its end the taxpayer stays.
send PageDown
shown "$ana"
send PageDown
shown "$bruno"
send PageDown
sleep 0.3
shown "$bruno"
send PageUp
shown "$ana"
pass

# F1: the register's current order, on the taxpayer shown; Esc takes nothing.
send F1
listed "CARLOS ALBERTO" "ANA MARIA" "BRUNO SOUZA"
escape
shown "$ana"
send F1
listed "CARLOS ALBERTO" "ANA MARIA" "BRUNO SOUZA"
send Up Enter
shown "$carlos"
# F2 by name and F3 by status, from the top.
send F2
listed "ANA MARIA" "BRUNO SOUZA" "CARLOS ALBERTO"
send Enter
shown "$ana"
send F3
listed "CARLOS ALBERTO" "BRUNO SOUZA" "ANA MARIA"
send Down Enter
shown "$bruno"
# The register is in CPF order again: before BRUNO comes ANA (by status it
# would be CARLOS).
send PageUp
shown "$ana"
# A digit in the name list switches it to CPF order at the first CPF not
# smaller than it.
send F2
listed "ANA MARIA" "BRUNO SOUZA" "CARLOS ALBERTO"
send 5
listed "CARLOS ALBERTO" "ANA MARIA" "BRUNO SOUZA"
send Enter
shown "$bruno"
pass

# The search by name: a partial name opens the list at the first name not
# smaller than it; Enter loads that taxpayer. The end with "Ignore".
by_name "BRA"
listed "ANA MARIA" "BRUNO SOUZA" "CARLOS ALBERTO"
send Enter
wait_for "(1) IDENTIFICAÇÃO"
wait_row 3 "│  529.982.247-25   │BRUNO SOUZA"
wait_row 0 "BRUNO SOUZA"
escape
escape
end_with I
shown "$bruno"
pass

# An exact name loads at once. January's receipts, Alt+W: the other engine
# reads them at once; then February's, and the end with "Sim".
by_name "ANA MARIA"
wait_for "(1) IDENTIFICAÇÃO"
wait_row 3 "│  222.333.444-05   │ANA MARIA"
screen | grep -qF "Nro. de Declaraçoes." && fail "an exact name opened the list"
send Tab
wait_for "(3) RECEITAS E DESPESAS"
type_text "1234,56"
wait_row 6 "Janeiro   │      1.234,56│"
send M-w
wait_for "necessitam ser transferidos para o QX2009"
send Enter
read_back ZEP109 "|22233344405| |1234.56|0.00|0.00|0.00|"
send Down
type_text "100,00"
wait_row 7 "Fevereiro │        100,00│"
escape
end_with S
shown "$ana"
read_back ZEP109 "|22233344405| |1234.56|0.00|100.00|0.00|"
pass

# A CPF typed; the stored values come back; a change ended with "Ignore"
# leaves them as they were.
type_text 22233344405
wait_for "(1) IDENTIFICAÇÃO"
send Tab
wait_for "(3) RECEITAS E DESPESAS"
wait_row 6 "Janeiro   │      1.234,56│"
wait_row 7 "Fevereiro │        100,00│"
type_text "9999,99"
wait_row 6 "Janeiro   │      9.999,99│"
escape
end_with I
# The next taxpayer of the same command, without a declaration yet, gets
# empty pages, not ANA's.
type_text 52998224725
wait_for "(1) IDENTIFICAÇÃO"
send Tab
wait_for "(3) RECEITAS E DESPESAS"
wait_row 6 "Janeiro   │          0,00│"
wait_row 7 "Fevereiro │          0,00│"
escape
end_with I
escape
wait_for "$menu"
read_back ZEP109 "|22233344405| |1234.56|0.00|100.00|0.00|"
pass

# A new taxpayer abroad, through the pull-down: "Inclui?" "Sim", the name
# typed on page 1, the end with "Sim".
send M-l
wait_for "Atividade no Exterior"
send e
wait_for "F4 Ultima declaração"
type_text 33322211169
wait_for "em nenhuma das Pastas indicadas. Inclui?"
send S
wait_for "Atividade Rural exercida no Exterior"
wait_row 3 "│  333.222.111-69   │"
type_text "DANIEL NOVO"
send Enter
escape
escape
end_with S
shown "333.222.111-69  DANIEL NOVO"
escape
wait_for "$menu"
read_back ZEP909 "DANIEL NOVO "
grep -F "DANIEL NOVO " "$data/read/ZEP909.records.txt" | grep -qF "|33322211169|" || fail "DANIEL NOVO has another CPF"
read_back ZEP109 "|33322211169|X|"
pass

# A note saved with Alt+W, a second one typed, and the program killed.
send M-b
wait_for "F4 Ultima declaração"
type_text 52998224725
wait_for "(1) IDENTIFICAÇÃO"
send F7
wait_for "Notas e observaçoes"
type_text "PRIMEIRA NOTA"
send Enter
wait_row 8 "│PRIMEIRA NOTA"
send M-w
wait_for "necessitam ser transferidos para o QX2009"
send Enter
sleep 0.3
type_text "SEGUNDA NOTA"
send Enter
wait_row 9 "│SEGUNDA NOTA"
sleep 0.3
tmux -L "$sock" kill-session -t "$session"
pass

# Started again, F4 takes that declaration over with its unsaved note; the
# end with "Sim" stores both.
start
wait_for "$menu"
send M-b
wait_for "F4 Ultima declaração"
send F4
wait_for "(1) IDENTIFICAÇÃO"
wait_row 3 "│  529.982.247-25   │BRUNO SOUZA"
send F7
wait_row 8 "│PRIMEIRA NOTA"
wait_row 9 "│SEGUNDA NOTA"
escape
end_with S
pass

# F11 at the prompt shows the taxpayer's stored notes over the selection
# window, which does not show through; Esc gives the prompt back.
send F11
wait_row 8 "│ PRIMEIRA NOTA"
wait_row 9 "│ SEGUNDA NOTA"
wait_row 17 "│ 52│                                                              │   │"
escape
wait_for "F1 Nome F2 CPF F3 Status F4 Ultima declaração F7 Pastas F11 Pendências"
shown "$bruno"
pass

# The whole name of the other folder's taxpayer makes that folder the
# working folder and loads her from there.
by_name "ELISA NA OUTRA"
wait_for "(1) IDENTIFICAÇÃO"
wait_row 3 "│  444.555.666-19   │ELISA NA OUTRA"
escape
escape
end_with I
shown "444.555.666-19  ELISA NA OUTRA"
wait_row 19 "│Diretório atual: $other/ "
escape
wait_for "$menu"
quit_program
"$zepdb" dump "$data/CONFIG.dbf" | grep -qF "|$other " || fail "CONFIG does not hold the other folder"
pass

# The other engine's reading of the stored tables: four taxpayers, in name
# order by its reading of the name index; one main record per declaration;
# BRUNO's two notes.
out="$data/read"
"$xb" dump "$data/ZEP909.dbf" "$out" "$data/ZEP909B.cdx" >/dev/null
names=$(grep -v '^#' "$out/ZEP909B.order.txt" | cut -d'|' -f3 | sed 's/ *$//' | tr '\n' ',')
[ "$names" = "ANA MARIA,BRUNO SOUZA,CARLOS ALBERTO,DANIEL NOVO," ] || fail "ZEP909 by name reads $names"
"$xb" dump "$data/ZEP109.dbf" "$out" >/dev/null
keys=$(grep -v '^[0-9]*|\*' "$out/ZEP109.records.txt" | cut -d'|' -f3-4 | sort | tr '\n' ',')
[ "$keys" = "22233344405| ,33322211169|X,52998224725| ," ] || fail "ZEP109 holds the declarations $keys"
"$xb" dump "$data/ZEP609.dbf" "$out" >/dev/null
notes=$(grep -v '^[0-9]*|\*' "$out/ZEP609.records.txt" | cut -d'|' -f3,5 | sed 's/ *$//' | tr '\n' ',')
[ "$notes" = "52998224725|PRIMEIRA NOTA,52998224725|SEGUNDA NOTA," ] || fail "ZEP609 holds $notes"
pass
echo "selection tmux test: $checks checks passed"
