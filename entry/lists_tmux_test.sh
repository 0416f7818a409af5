#!/usr/bin/env bash
# The lists of pages 1, 5 and 6 on the real terminal: zep_lists (a new
# declaration in Brazil) runs in a detached tmux session of 80 x 25. Two
# properties are typed on page 1 (a share of 100,01 refused on the way), an
# asset whose code is picked from the CODABENS list on page 5 and a debt on
# page 6; Esc and "Sim" end the declaration, and the other dBASE engine
# reads the rows back from the scratch tables. Then, abroad, a property with
# receipts 1.000,00, expenses 400,00 and a dollar value of 2,00 shows its
# results in the totals: 300,00, 100,00 and, at 2,3362, 233,62.
# Usage: lists_tmux_test.sh path/to/zep_lists path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
other_engine

start

# Page 1: past the name and the status into the property list.
wait_for "(1) IDENTIFICAÇÃO"
send Enter Enter
wait_for "Nro.R.Fed"
type_text "11"
type_text "100.01"
wait_for "Confira a participação digitada. Essa não pode!"
send Enter
escape
type_text "50"; send Enter
type_text "1"
type_text "Fazenda Um"; send Enter
type_text "Ibiuna SP"; send Enter
type_text "12.5"; send Enter
type_text "12345678"
type_text "19"
type_text "50"; send Enter
type_text "2"
type_text "Sitio Dois"; send Enter
wait_for "Sitio Dois"

# Page 5: an asset whose unknown code opens the list of asset codes.
send F5
wait_for "(8) BENS DA ATIVIDADE RURAL"
type_text "1"; send Enter
type_text "Trator Massey"; send Enter
type_text "77"
wait_for "  Tipo  "
send Down Enter
sleep 0.3
type_text "1500"; send Enter
type_text "0"
sleep 0.3

# Page 6: a debt; its totals on row 19.
send Tab
wait_for "(9) DIVIDAS VINCULADAS"
type_text "1"; send Enter
type_text "Banco do Brasil"; send Enter
type_text "1000"; send Enter
wait_row 19 "1.000,00"

escape
wait_for "Termina  a  Declaração ?"
send S
wait_for "FIM Sim"

# The other engine reads the rows back.
out="$data/xb"
mkdir -p "$out"
for t in PRA_207 PRA_307 PRA_407; do "$xb" dump "$data/$t.dbf" "$out" >/dev/null; done
check() {  # table, record, field number (1 = CPF), expected value (trailing blanks removed)
  local got
  got=$(awk -F'|' -v r="$2" -v f="$(($3 + 2))" '$1 == r { sub(/ +$/, "", $f); print $f }' "$out/$1.records.txt")
  [ "$got" = "$4" ] || fail "$1 record $2 field $3: '$got', expected '$4'"
}
check PRA_207 1 1 11144477735
check PRA_207 1 3 "Fazenda Um"
check PRA_207 1 4 12.50
check PRA_207 1 5 12345678
check PRA_207 1 6 50.00
check PRA_207 1 7 1
check PRA_207 1 8 "Ibiuna SP"
check PRA_207 1 9 11
check PRA_207 2 3 "Sitio Dois"
check PRA_207 2 9 19
[ "$(wc -l < "$out/PRA_207.records.txt")" -eq 2 ] || fail "two properties expected"
check PRA_307 1 3 1
check PRA_307 1 4 2
check PRA_307 1 5 10
check PRA_307 1 6 "Trator Massey"
check PRA_307 1 7 1500.00
check PRA_407 1 3 10
check PRA_407 1 4 1
check PRA_407 1 5 "Banco do Brasil"
check PRA_407 1 6 1000.00

# Abroad, on fresh scratch tables.
rm -f "$data"/PRA_*
real=$bin
bin="$data/zep_lists_abroad"
printf '#!/bin/sh\nexec "%s" X\n' "$real" > "$bin"
chmod +x "$bin"
start
wait_for "(1) IDENTIFICAÇÃO"
send Enter Enter
wait_for "País"
type_text "11"
type_text "100"; send Enter
type_text "1"
type_text "Estancia"; send Enter
type_text "Pampa"; send Enter
type_text "10"; send Enter
type_text "023"
wait_for "Alemanha"
send Enter
sleep 0.3
type_text "1000"; send Enter
type_text "400"; send Enter
type_text "2"; send Enter
wait_row 20 "300,00"
wait_row 20 "100,00"
wait_row 21 "233,62"
escape
wait_for "Termina  a  Declaração ?"
send S
wait_for "FIM Sim"
"$xb" dump "$data/PRA_207.dbf" "$out" >/dev/null
check PRA_207 1 2 X
check PRA_207 1 10 023
check PRA_207 1 11 1000.00
check PRA_207 1 12 400.00
check PRA_207 1 13 2.00
check PRA_207 1 14 300.00
check PRA_207 1 15 100.00
check PRA_207 1 16 233.62
echo "lists tmux test: all checks passed"
