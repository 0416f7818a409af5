#!/usr/bin/env bash
# The two folder lists in the real zep2009, in a detached tmux session of
# 80 x 25 on a data folder prepared as `make run` prepares it: " Diretorios
# &QX2009 " takes a copy of the income-tax fixture folder QXA, " Diretorios
# &ZEP2009 " takes a new working folder (created after the question) and its
# "S" makes it the working folder; F7 at the CPF prompt opens that list too;
# after the exit, zepdb reads the lists and the terminal's CONFIG row back.
# Usage: folder_lists_tmux_test.sh path/to/zep2009 path/to/zepdb FIXTURES
set -euo pipefail
bin=$1
zepdb=$2
fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
cp -r "$fixtures/qx/QXA" "$data/QXA"
chmod -R u+w "$data/QXA"
start

wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"

# The income-tax folders: the list's one row (the definitions folder) becomes
# the copy of QXA.
send M-l
wait_for "Diretorios QX2009"
send q
wait_for "Escreva a lista dos diretórios do QX2009"
wait_for "Drive e diretório do QX2009"
send Enter Home C-y
send -l "$data/QXA"
send Enter
sleep 0.3
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

# The working folders: a new row with a folder that does not exist yet,
# created after the question, then marked "S".
send M-l
wait_for "Diretorios ZEP2009"
send z
wait_for "Escreva a lista dos diretórios onde poderá ter"
send Down Right
send -l "$data/Outra"
send Enter
wait_for "Diretório novo para ZEP2009? Cria-o ?"
send s
sleep 0.3
send Left S
sleep 0.3
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
[ -d "$data/Outra" ] || fail "the new working folder was not created"
pass

# F7 at the CPF prompt opens the working folders; Esc goes back to the prompt.
send M-b
wait_for "F7 Pastas"
send F7
wait_for "Escreva a lista dos diretórios onde poderá ter"
escape
wait_for "F7 Pastas"
screen | grep -qF "Escreva a lista dos diretórios onde poderá ter" && fail "the folder list stayed on the screen"
escape
wait_for "Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
pass

quit_program

"$zepdb" dump "$data/DIRET00.dbf" | grep -qF "|$data/QXA " || fail "DIRET00 does not list QXA: $("$zepdb" dump "$data/DIRET00.dbf")"
dirar=$("$zepdb" dump "$data/DIRAR00.dbf")
echo "$dirar" | grep -qF "|N|$data " || fail "the first working folder is still marked: $dirar"
echo "$dirar" | grep -qF "|S|$data/Outra " || fail "the new working folder is not marked: $dirar"
"$zepdb" dump "$data/CONFIG.dbf" | grep -qF "|$data/Outra " || fail "CONFIG does not hold the new working folder"
[ -f "$data/Outra/ZEP909.dbf" ] || fail "the new working folder has no register"
pass

echo "$checks passed, 0 failed"
