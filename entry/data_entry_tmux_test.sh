#!/usr/bin/env bash
# Data entry as a new user types it, in the real zep2009 in a detached tmux
# session: a long property name and place, a share retyped after its refusal,
# the exploration and condition menus inside their frames, a long debt
# description with the totals following each deletion, the index chooser's
# Esc and Alt+A, help "Campo" in a list, the cash book opened from page 2
# over the background alone with its dates checked, the final save showing
# the name, and a terminal made too small that holds every key but Esc.
# Usage: data_entry_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"

# Fails when the screen shows a text now.
absent() {
  if screen | grep -qF -- "$1"; then fail "the screen shows: $1"; fi
}

new_taxpayer "11144477735"
type_text "FULANO DE TAL"
send Enter Enter
wait_for "Nro.R.Fed"

# Page 1's property list: code 7 opens the exploration menu inside its frame
# (rows 9 to 18 from column 9); 1 gives 11.
type_text "7"; send Enter
wait_row 17 "│      DIGITE UM DOS NUMEROS ACIMA         │"
wait_row 18 "└──────────────────────────────────────────┘"
wait_row 16 "│9 - Outras                                │"
send 1
wait_row 11 "│11 │"
# A share of 100,01 refused, then 25 typed anew: 25,00, not 250,01.
type_text "100.01"
wait_for "Confira a participação digitada. Essa não pode!"
send Enter
type_text "25"; send Enter
wait_row 11 "│11 │ 25.00│"
# Condition 0: the menu's frame goes around its seven lines.
type_text "0"
wait_for "│DIGITE UM DOS NROS. │"
wait_for "│6 - Outros          │"
send 2
# The whole name and place, each scrolling inside its 18-column cell.
type_text "Fazenda Santa Rita do Passa Quatro Gleba B"; send Enter
type_text "Ibiuna SP"; send Enter
wait_row 11 "│11 │ 25.00│2   │Fazenda Santa Rita│Ibiuna SP         │"
pass

# Page 6: a debt with the long description of the report; nothing of it
# reaches "   Até 2007 ".
send F6
wait_for "(9) DIVIDAS VINCULADAS"
type_text "1"; send Enter
type_text "Financiamento Banco do Brasil - Pronaf"; send Enter
type_text "2"; send Enter
type_text "47992"; send Enter
type_text "75000"; send Enter
wait_row 6 "│  1│Financiamento Banco do Brasil │         2,00│    47.992,00│    75.000,00 │"
wait_row 19 "│Totais  │         2,00│    47.992,00│    75.000,00 │"
# Del on the debt: the totals go at once.
send Up
send DC
wait_for "Confirma a Exclusão desse Item? S/N"
send Enter
wait_row 19 "│Totais  │         0,00│         0,00│         0,00 │"
pass

# The index chooser: Alt+A opens the calculator with nothing placed; Esc
# gives the page's keys line back.
send M-i
wait_row 1 "┌─Indice"
send Enter
wait_for " Dívidas da atividade rural."
send M-a
wait_for "│Mr │Mc │M- │M+ │ ^Enter │"
escape
escape
wait_row 24 "<ESC>Fim|<TAB>Local|<SHIFT+TAB>Bens|Alt F5=Tela Auxiliar|<Alt_I>Indice"
pass

# Help "Campo" in a list shows the help of the column under the cursor, not
# of the last field of another page (page 3's option).
send F3
wait_for "(4) APURAÇÃO DO RESULTADO"
send Enter
send F5
wait_for "(8) BENS DA ATIVIDADE RURAL"
send Right
send M-h
wait_row 1 "Help"
send c
wait_for "H E L P"
wait_for "DISCRIMINA"
absent "ARBITRAMENTO"
escape
pass

# Page 2 in cash-book mode: the cash book stands over the background alone
# (page 2's rows around it are gone); dates that do not exist or lie outside
# 2008 are told and the cell stays open.
send F2
wait_for "(3) RECEITAS E DESPESAS"
wait_row 5 "├──────────┼──────────────┬──────────────┤"
# An amount completed by its last decimal, then Enter and 1 Enter: 1,00.
type_text "27000,50"
wait_row 6 "Janeiro   │     27.000,50│"
send Enter
type_text "1"; send Enter
wait_row 6 "Janeiro   │          1,00│"
send M-a
wait_for "L. Caixa"
send Enter
wait_for "Descrição do Rendimento"
absent "(3) RECEITAS E DESPESAS"
absent "TOTAIS"
type_text "32132008"
wait_for "4 dígitos"
send Enter
wait_for "32/13/2008"
send Home
type_text "15122007"
wait_for "ano-calendário de 2008"
send Enter
send Home
type_text "15122008"
type_text "Venda de milho"; send Enter
type_text "1000"; send Enter
# Alt+F2's lines open over the cash book and go leaving its frame whole.
send M-F2
wait_for "Anote dados repetitivos do livro caixa"
escape
wait_row 5 " ┌─────────────────────────────────────────────────────────────────────────────┐"
wait_row 18 " └─────────────────────────────────────────────────────────────────────────────┘"
escape
wait_for "(3) RECEITAS E DESPESAS"
wait_row 17 "Dezembro  │      1.000,00│"
pass

# The final save shows the name typed on page 1 beside the CPF.
escape
wait_for "Termina  a  Declaração ?"
send S
wait_for "necessitam ser transferidos para o QX2009"
wait_row 17 "111.444.777-35"
wait_row 17 "FULANO DE TAL"
send Enter
wait_for "┌───C P F"
absent "(3) RECEITAS E DESPESAS"
absent "Janeiro"
pass

# A terminal made smaller than 80 x 25: one Portuguese line, and a Tab typed
# then does not turn page 1 to page 2 unseen.
escape
wait_row 0 "Declaracao"
send M-b
wait_for "C P F"
type_text "11144477735"
wait_for "(1) IDENTIFICAÇÃO"
tmux -L "$sock" resize-window -t "$session" -x 60 -y 20
wait_for "ZEP2009: aumente o terminal para 80 x 25"
absent "enlarge"
send Tab
sleep 0.3
tmux -L "$sock" resize-window -t "$session" -x 80 -y 25
wait_for "(1) IDENTIFICAÇÃO"
absent "(3) RECEITAS E DESPESAS"
pass

echo "data entry in tmux: $checks checks passed"
