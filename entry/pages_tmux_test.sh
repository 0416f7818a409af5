#!/usr/bin/env bash
# The entry pages in the real zep2009, in a detached tmux session of 80 x 25:
# " Atividade no &Brasil " (Alt+B), a new taxpayer by CPF, January's
# receipts 100000,00 and expenses 60000,00 typed on page 2, page 3's lines
# 03 to 10 with the option "S" and, typed, "N", all seven pages turned with
# Tab and back with Shift-Tab in the pages' order (page 3 back to page 1),
# and the end with "Sim"; the saved main record holds the lines.
# Usage: pages_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"

# The page on the screen, by its title or, for page 7, its footer.
declare -A title=([1]="(1) IDENTIFICAÇÃO" [2]="(3) RECEITAS E DESPESAS" [3]="(4) APURAÇÃO DO RESULTADO"
  [4]="(7) MOVIMENTAÇÃO DO REBANHO" [5]="(8) BENS DA ATIVIDADE RURAL" [6]="(9) DIVIDAS VINCULADAS"
  [7]="Anote as informações que julgar importante")
on_page() { wait_for "${title[$1]}"; }

new_taxpayer "11144477735"
on_page 1
wait_row 3 "111.444.777-35"
wait_row 9 "│Cod│% Part│Cond│Nome do Imóvel"
pass

# Page 2: January's receipts and expenses; the last decimal ends each entry.
send Tab
on_page 2
send -l "100000,00"
wait_row 6 "Janeiro   │    100.000,00│"
send Right
send -l "60000,00"
wait_row 6 "│     60.000,00│"
wait_row 19 "TOTAIS   │    100.000,00│     60.000,00│"
pass

# Page 3 with the option "S", then "N".
send Tab
on_page 3
wait_row 24 "<ESC>Fim | <TAB>Rebanho | <Alt_U>Calc. Dolar"
for check in "5:│01│ Receita Bruta Total" "5:│    100.000,00│" "6:│     60.000,00│" "7:│     40.000,00│" \
  "9:│     40.000,00│" "10:Receita Bruta     S  │" "10:│     20.000,00│" "11:│     20.000,00│" \
  "14:│          0,00│" "19:│     20.000,00│"; do
  wait_row "${check%%:*}" "${check#*:}"
done
pass
send n Enter
for check in "10:Receita Bruta     N  │" "10:│     40.000,00│" "11:│     40.000,00│" "14:│          0,00│" \
  "19:│          0,00│"; do
  wait_row "${check%%:*}" "${check#*:}"
done
pass

# Tab through the pages that follow and round to page 1.
for page in 4 5 6 7 1; do
  send Tab
  on_page "$page"
done
pass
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
pass

# On page 1 Esc in the name hands the keyboard to the property list, whose
# Esc asks the end question; "Sim" saves and the CPF prompt comes back.
escape
end_declaration

# The saved main record (zepdb dump: record, deletion mark, then the fields
# in ZEP109's order) holds the CPF, January's amounts and, in a row, I4_01
# to I4_07, I5_08, I5_09, I5_10 and I6_10; then OPTA "N", OPTA_ANT "S" and
# the totals mode.
main=$(find "$data" -maxdepth 1 -iname "zep109.dbf" -print -quit)
[ -n "$main" ] || fail "ZEP109 was not written"
dump=$("$zepdb" dump "$main")
[ "$(echo "$dump" | wc -l)" -eq 1 ] || fail "ZEP109 holds other than one record: $dump"
for part in "| |11144477735| |100000.00|60000.00|" \
  "|100000.00|60000.00|40000.00|0.00|40000.00|40000.00|40000.00|0.00|0.00|0.00|0.00|" "|N|S|T"; do
  echo "$dump" | grep -qF -- "$part" || fail "ZEP109 lacks $part: $dump"
done
pass
echo "pages tmux test: $checks checks passed"
