#!/usr/bin/env bash
# The transfer to the income-tax program in the real zep2009, in a detached
# tmux session of 80 x 25: a copy of the fixture folder QXA becomes the only
# income-tax folder; a taxpayer QXA holds is included here, given January's
# receipts and ended with "Sim", and a taxpayer QXA does not hold brings the
# "não foi localizado" warning. The other engine then reads the copy: only
# the fields this program writes, and only in the found taxpayer's rows, may
# differ from the fixture.
# Usage: qx_transfer_tmux_test.sh path/to/zep2009 path/to/zepdb FIXTURES
set -euo pipefail
bin=$1
zepdb=$2
fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
other_engine
qx="$data/QXA"
cp -r "$fixtures/qx/QXA" "$qx"
chmod -R u+w "$qx"
found=00001583808    # 1st row of IMP0909 and of IMP0109
missing=11144477735  # in neither
start
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"

# The income-tax folder list's one row becomes the copy.
send M-l
wait_for "Diretorios QX2009"
send q
wait_for "Drive e diretório do QX2009"
send Enter Home C-y
type_text "$qx"
send Enter
sleep 0.3
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

# A new taxpayer, in the program started again (the folder list stays on
# disk), with January's receipts on page 2, ended from page 1 (its Esc
# passes to the property list first, whose Esc asks the end question).
declare_and_end() {
  new_taxpayer "$1"
  send Tab
  wait_for "(3) RECEITAS E DESPESAS"
  type_text "100000,00"
  wait_row 6 "Janeiro   │    100.000,00│"
  send BTab
  wait_for "(1) IDENTIFICAÇÃO"
  escape
  escape
  wait_for "Termina  a  Declaração ?"
  send S
}

# Waits for the CPF prompt, answering the simplified-declaration question
# ("Não": the losses stay) if it comes.
back_to_prompt() {
  for _ in $(seq 1 50); do
    if screen | grep -qF "┌───C P F"; then return 0; fi
    if screen | grep -qF "prejuizos serao zerados ao mudar. Mantem?"; then send N; fi
    sleep 0.1
  done
  fail "the CPF prompt never came back"
}

declare_and_end "$found"
sleep 0.3
screen | grep -qF "não foi localizado" && fail "QXA's taxpayer was not found"
back_to_prompt
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

declare_and_end "$missing"
wait_for "111.444.777-35 não foi"
send Enter
back_to_prompt
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

quit_program
pass

# Each row as the other engine reads it, against the fixture's own reading:
# the same rows in the same order; in the found taxpayer's row the fields
# from column `ours` on (fields of the record line: number, deletion mark,
# then the table's fields) may differ, nowhere else.
out="$data/read"
mkdir -p "$out"
compare() {  # table, first column of ours
  local table=$1 ours=$2
  "$xb" dump "$qx/$table.dbf" "$out" >/dev/null
  local got="$out/$table.records.txt" want="$fixtures/qx/QXA/$table.records.txt"
  [ "$(wc -l <"$got")" -eq "$(wc -l <"$want")" ] || fail "$table: $(wc -l <"$got") rows, not $(wc -l <"$want")"
  diff <(grep -vF "|$found|" "$want") <(grep -vF "|$found|" "$got") >/dev/null ||
    fail "$table: rows of other taxpayers changed: $(diff <(grep -vF "|$found|" "$want") <(grep -vF "|$found|" "$got") | head -5)"
  local cut_to=$((ours - 1))
  [ "$(grep -F "|$found|" "$want" | cut -d'|' -f1-$cut_to)" = "$(grep -F "|$found|" "$got" | cut -d'|' -f1-$cut_to)" ] ||
    fail "$table: the taxpayer's other fields changed: $(grep -F "|$found|" "$got")"
}
# IMP0909: TEM_USO, USAPADRAO, NOVO and LOCZEP from the 6th column.
compare IMP0909 6
# IMP0109: PREJRUR, I3_11, I13_06, EMPRUR and AMORUR from the 4th column.
compare IMP0109 4
register=$(grep -F "|$found|" "$out/IMP0909.records.txt")
main=$(grep -F "|$found|" "$out/IMP0109.records.txt")
# The results reached both tables: LOCZEP names our working folder and the
# main row no longer reads as the fixture's.
echo "$register" | grep -qF "|$data " || fail "IMP0909 does not name the working folder: $register"
[ "$main" != "$(grep -F "|$found|" "$fixtures/qx/QXA/IMP0109.records.txt")" ] || fail "IMP0109 was not written: $main"
pass
echo "qx transfer tmux test: $checks checks passed"
