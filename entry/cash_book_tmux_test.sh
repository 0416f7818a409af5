#!/usr/bin/env bash
# The cash book in the real zep2009, in a detached tmux session of 80 x 25:
# a new taxpayer by CPF, two properties on page 1 with shares of 50 and 100,
# page 2 switched to the cash book with Alt+A, a receipt of 1.000,00 in March
# on property 1 and one of 300,00 in May on property 2; page 2 then shows
# 500,00 for March and 300,00 for May, and the entries saved with "Sim" are
# in ZEP509.
# Usage: cash_book_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"

new_taxpayer "52998224725"
wait_row 3 "529.982.247-25"
pass

# Page 1: past the name and the status into the property list; property 1
# with a share of 50, property 2 with 100.
send Enter Enter
wait_for "Nro.R.Fed"
type_text "11"
type_text "50"; send Enter
type_text "1"
type_text "Fazenda Um"; send Enter
type_text "Ibiuna SP"; send Enter
type_text "12.5"; send Enter
type_text "12345678"
type_text "19"
type_text "100"; send Enter
type_text "1"
type_text "Sitio Dois"; send Enter
wait_for "Sitio Dois"
pass

# Page 2 in cash-book mode; Enter in the receipts column opens the cash book
# of receipts. A date's last digit, Enter after the description, the amount
# and the property number moves on.
send Tab
wait_for "(3) RECEITAS E DESPESAS"
send M-a
wait_row 3 "│ L. Caixa │"
send Down Down Enter
wait_for "Descrição do Rendimento"
type_text "15032008"
type_text "Venda de milho"; send Enter
type_text "1000"; send Enter
type_text "1"; send Enter
wait_row 8 "│15/03/2008│Venda de milho                           │      1.000,00│ 1       │"
type_text "20052008"
type_text "Venda de gado"; send Enter
type_text "300"; send Enter
type_text "2"; send Enter
wait_row 9 "│20/05/2008│Venda de gado                            │        300,00│ 2       │"
pass

# Out of the cash book, page 2 shows the sums with each property's share:
# half of March's 1.000,00 and all of May's 300,00.
escape
wait_row 5 "├──────────┼──────────────┬──────────────┤"
wait_row 8 "│Março     │        500,00│          0,00│"
wait_row 10 "│Maio      │        300,00│          0,00│"
wait_row 19 "│ TOTAIS   │        800,00│          0,00│"
for r in 6 7 9 11 12 13 14 15 16 17; do
  row "$r" | grep -qF "│          0,00│          0,00│" || fail "row $r is not empty"
done
pass

# Esc asks the end question; "Sim" saves and the CPF prompt comes back.
end_declaration

# The cash book saved (zepdb dump: record, deletion mark, CPF, ATV_EXTER,
# DT_LC, DESCR, VALOR, NROIMO, TIPOCR): the two receipts of this CPF at their
# full amounts, with their property numbers.
book=$(find "$data" -maxdepth 1 -iname "zep509.dbf" -print -quit)
[ -n "$book" ] || fail "ZEP509 was not written"
dump=$("$zepdb" dump "$book")
[ "$(echo "$dump" | grep -c .)" -eq 2 ] || fail "ZEP509 holds other than two records: $dump"
for entry in "20080315|Venda de milho|1000.00|1|C" "20080520|Venda de gado|300.00|2|C"; do
  IFS='|' read -r date descr value number type <<<"$entry"
  echo "$dump" | grep -qE "^[0-9]+\| \|52998224725\| \|$date\|$descr +\|$value\|$number\|$type\$" ||
    fail "ZEP509 lacks $entry: $dump"
done
pass
echo "cash book tmux test: $checks checks passed"
