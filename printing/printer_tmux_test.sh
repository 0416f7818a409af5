#!/usr/bin/env bash
# The printer set-up in the real zep2009 in tmux: "&6-Seleção Impressora"
# sets the output to a file and chooses a model typed into the model list;
# both reach the terminal's CONFIMP row (read back with zepdb). Then the
# copies, and "imp &Nao Dos" with no text-printer file yet.
# Usage: printer_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"

confimp() { "$zepdb" dump "$data/CONFIMP.dbf"; }

start
wait_for "Terminal 00   ZEP Versão"

# The port: a file named LISTA in the temporary folder.
send M-s
wait_for "6-Seleção Impressora"
send 6
wait_for "Porta de saída"
wait_row 24 "Informa ou modifica o nome e tipo da impressora"
send P
wait_for "Nome da Impressora Padrao"
type_text L
type_text 0
type_text 0
type_text LISTA
send Enter
escape
escape
for _ in $(seq 50); do confimp | grep -q "LISTA" && break; sleep 0.1; done
confimp | grep -q "LISTA" || fail "the file name did not reach CONFIMP: $(confimp)"
pass

# The model: typed into the empty model list and marked "S".
send M-s
wait_for "6-Seleção Impressora"
send 6
wait_for "Porta de saída"
send I
send Enter
wait_for "Nome Impressora"
wait_for "Selecione a impressora com [S]"
type_text S
send Enter
type_text "Epson LX"
send Enter
escape
escape
escape
for _ in $(seq 50); do confimp | grep -q "Epson LX" && break; sleep 0.1; done
confimp | grep -q "Epson LX" || fail "the model did not reach CONFIMP: $(confimp)"
"$zepdb" dump "$data/PRINTS.dbf" | grep -q "Epson LX" || fail "the model list kept no row"
pass

# Copies: the caption follows.
send M-s
wait_for "8-Vias"
send 8
wait_for "Informe o nro vias (vezes) a imprimir"
type_text 3
send M-s
wait_for "8-Vias 3"
escape
pass

# "imp Nao Dos" without a text-printer file.
send M-i
wait_for "imp Nao Dos"
send N
wait_for "Selecione a impressora Nao DOS antes"
send Enter
pass

echo "printer tmux: $checks checks passed"
