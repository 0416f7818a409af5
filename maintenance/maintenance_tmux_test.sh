#!/usr/bin/env bash
# The maintenance commands in the real zep2009, in a detached tmux session of
# 80 x 25: the three export files compared byte for byte with the expected
# ones (a quote, a "ç", a negative amount, an empty table, a deleted row),
# the save mode, a status registered and assigned, the reindexing, a colour
# changed that is still there after a restart, and a backup restored after
# the other engine changed the tables (identical as the other engine reads
# them), refused with a table held elsewhere and from a damaged backup with
# the folder left byte for byte.
# Usage: maintenance_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
other_engine

menu="Declaracao   Opcoes  Selecao  Impressao  Backup  Sair"
to_cp860() { iconv -f UTF-8 -t CP860; }

# Waits until a file exists; fails after five seconds.
wait_file() {
  for _ in $(seq 1 50); do
    if [ -e "$1" ]; then return 0; fi
    sleep 0.1
  done
  fail "the file never appeared: $1"
}
# Waits until the screen no longer shows a text.
wait_gone() {
  for _ in $(seq 1 50); do
    if ! screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen still shows: $1"
}
# The other engine's reading of a table (records in record order).
read_back() {  # table, output folder
  mkdir -p "$2"
  "$xb" dump "$data/$1.dbf" "$2" >/dev/null
  cat "$2/$1.records.txt"
}
# An option of "O&pcoes" by its hot letter, once the menu is back.
option() {
  wait_row 0 "$menu"
  for _ in 1 2 3; do
    send M-p
    for _ in $(seq 1 20); do
      if screen | grep -qF "Valor do Dolar"; then
        send "$1"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "the options never opened"
}

# The first start ends with " &Terminar", whose reorganisation creates the
# working folder's tables.
start
wait_for "$menu"
send M-t
wait_for "EXITED:0"

# --- The fixture of the export: two properties (the second taxpayer's
# first in the table), a deleted one, an asset, no debts; two taxpayers.
# A text in code page 860 padded with blanks to its field's width in bytes.
pad() { printf '%s' "$1" | to_cp860 | LC_ALL=C awk -v w="$2" '{ printf("%-" w "s", $0) }'; }
{
  printf '1| |22233344405|X|%s|150.50|%-8s|0.00|0|%-55s|0|249|-1234.56|0.00|0.00|0.00|0.00|0.01\n' "$(pad 'Sítio "Boa Vista"' 60)" '' ''
  printf '2|*|00000000000| |%s|0.00|%-8s|0.00|0|%-55s|0|   |0.00|0.00|0.00|0.00|0.00|0.00\n' "$(pad apagada 60)" '' ''
  printf '3| |11144477735| |%s|0.00|%-8s|0.00|1|%-55s|12|   |0.00|0.00|0.00|0.00|0.00|0.00\n' "$(pad 'Chácara São José' 60)" '' ''
} >"$data/imoveis.in"
"$zepdb" load "$data/ZEP209.dbf" "$data/imoveis.in" >/dev/null
"$zepdb" index "$data/ZEP209.dbf" "CPF+ATV_EXTER" "$data/ZEP209.cdx" >/dev/null
printf '1| |11144477735| |1|21|0|%s|-80000.00|105|0\n' "$(pad 'Trator Massey 275' 512)" >"$data/bens.in"
"$zepdb" load "$data/ZEP309.dbf" "$data/bens.in" >/dev/null
"$zepdb" index "$data/ZEP309.dbf" "CPF+ATV_EXTER" "$data/ZEP309.cdx" >/dev/null
n=0
while read -r cpf status name; do
  n=$((n + 1))
  printf '%d| |%s| |%-47s| |%d|0.00|0.00|%-40s|T' "$n" "$cpf" "$name" "$status" ""
  for _ in $(seq 1 10); do printf '|0.00'; done
  printf '|0\n'
done >"$data/register.in" <<'ROWS'
11144477735 1 CARLOS ALBERTO
22233344405 3 ANA MARIA
ROWS
"$zepdb" load "$data/ZEP909.dbf" "$data/register.in" >/dev/null
for index in "CPF ZEP909" "UPPER(NOMECONTR) ZEP909B" "ESTATUS ZEP909C"; do
  "$zepdb" index "$data/ZEP909.dbf" "${index% *}" "$data/${index#* }.cdx" >/dev/null
done
{
  printf '"11144477735","","Chácara São José",0.00,"",0.00,1,"",12,"",0.00,0.00,0.00,0.00,0.00,0.00\r\n'
  printf '"22233344405","X","Sítio "Boa Vista"",150.50,"",0.00,0,"",0,"249",-1234.56,0.00,0.00,0.00,0.00,0.01\r\n\032'
} | to_cp860 >"$data/imoveis.expected"
printf '"11144477735","",1,21,0,"Trator Massey 275",-80000.00,"105",0\r\n\032' >"$data/bens.expected"
pass

# --- Export: the three files, byte for byte.
start
wait_for "$menu"
option e
wait_for "declaracao Divida"
send i
wait_file "$data/imoveis.txt"
cmp "$data/imoveis.txt" "$data/imoveis.expected" || fail "imoveis.txt differs from the expected file"
option e
wait_for "declaracao Divida"
send b
wait_file "$data/Bensru.txt"
cmp "$data/Bensru.txt" "$data/bens.expected" || fail "Bensru.txt differs from the expected file"
option e
wait_for "declaracao Divida"
send d
wait_file "$data/Dividaru.txt"
[ ! -s "$data/Dividaru.txt" ] || fail "Dividaru.txt of an empty table is not empty"
pass

# --- Save mode: Automático every 12 minutes, in DEFINE.
option g
wait_for "Só no Final"
send Up
send Enter
wait_for "Gravar a cada"
send -l 12
wait_row 0 "$menu"
read_back DEFINE "$data/out" | grep -q '|1|12|' || fail "DEFINE does not hold the automatic mode every 12 minutes"
pass

# --- Status: the table's statuses listed, ANA MARIA given status 2.
option d
wait_for "Cadastrar status"
send c
wait_for "Descrição"
escape
wait_gone "Descrição"
send a
wait_for "Nome do Contribuinte"
wait_for "CARLOS ALBERTO"
send Down
send -l 02
sleep 0.3
escape
wait_gone "Nome do Contribuinte"
escape
wait_gone "Cadastrar status"
[ "$(read_back ZEP909 "$data/out" | awk -F'|' '$3 == "22233344405" { print $7 }')" = 2 ] ||
  fail "ANA MARIA's status is not 2"
pass

# --- Reindexing: confirmed, the deleted property packed away.
option x
wait_for "Esta opcao refara todos arquivos Indices"
send S
# "Verificando o Arquivo" flashes by when the folders are small: wait for
# what the reindexing leaves instead.
wait_gone "Esta opcao refara todos arquivos Indices"
packed=0
for _ in $(seq 1 100); do
  if [ "$(read_back ZEP209 "$data/out" 2>/dev/null | wc -l)" -eq 2 ]; then packed=1; break; fi
  sleep 0.1
done
[ $packed -eq 1 ] || fail "ZEP209 still holds its deleted record"
wait_gone "Verificando o Arquivo"
wait_row 0 "$menu"
pass

# --- Colours: Texto one foreground further, at once and after a restart.
option c
wait_for "Fundo Geral"
send t
# Palette row 1 (background blue): the mark on foreground 14 (COR_TEL1 30).
wait_row 6 "│■■■■■■■■■■■■■■*■│"
send Right
wait_row 6 "│■■■■■■■■■■■■■■■*│"
send Enter
escape
wait_row 0 "$menu"
quit_program
start
wait_for "$menu"
option c
wait_for "Fundo Geral"
send t
wait_row 6 "│■■■■■■■■■■■■■■■*│"
send Enter
escape
pass

# --- Backup into a folder of copies; the other engine changes the tables;
# the restore brings back what the backup held.
mkdir "$data/copias"
for t in ZEP109 ZEP209 ZEP309 ZEP409 ZEP509 ZEP609 ZEP909; do read_back $t "$data/before"; done >"$data/before.txt"
wait_row 0 "$menu"
send M-k
wait_for "Recuperar a copia"
send f
wait_for "Destino"
send Enter Home C-y
type_text "$data/copias"
send Enter
wait_for "Cópia feita em"
send Enter
backup=$(find "$data/copias" -maxdepth 1 -name 'ZEP2009-*' -type d | head -1)
[ -f "$backup/MANIFEST.txt" ] || fail "the backup has no manifest"
"$xb" append "$data/ZEP509.dbf" 3 NOVO >/dev/null
"$xb" append "$data/ZEP909.dbf" 1 NOVO >/dev/null
restore() {
  wait_row 0 "$menu"
  send M-k
  wait_for "Recuperar a copia"
  send r
  wait_for "Destino"
  send Enter Enter
  wait_for "Recuperar a cópia de"
  send S
}
# A table held by another workstation: refused, the folder as it was.
# The folder's tables and index files; the register's second and third index
# files are left out: every opening of the register builds them afresh.
tables_sum() { (cd "$data" && md5sum ZEP* | grep -v -e ZEP909B.cdx -e ZEP909C.cdx | sort); }
"$xb" hold "$data/ZEP509.dbf" shared 8 >/dev/null &
holder=$!
sleep 0.5
held_sum=$(tables_sum)
restore
wait_for "em uso em outro terminal"
send Enter
[ "$(tables_sum)" = "$held_sum" ] || { diff <(echo "$held_sum") <(tables_sum); fail "a refused restore changed the folder"; }
wait "$holder" || true
# A damaged backup: refused, the folder as it was.
cp "$backup/ZEP509.dbf" "$data/good509.dbf"
printf '#' | dd of="$backup/ZEP509.dbf" bs=1 seek=$(($(stat -c %s "$backup/ZEP509.dbf") - 3)) conv=notrunc 2>/dev/null
restore
wait_for "danificada ou incompleta"
send Enter
[ "$(tables_sum)" = "$held_sum" ] || { diff <(echo "$held_sum") <(tables_sum); fail "a damaged backup changed the folder"; }
mv "$data/good509.dbf" "$backup/ZEP509.dbf"
# The restore.
restore
wait_for "recuperada"
send Enter
wait_row 0 "$menu"
for t in ZEP109 ZEP209 ZEP309 ZEP409 ZEP509 ZEP609 ZEP909; do read_back $t "$data/after"; done >"$data/after.txt"
cmp "$data/before.txt" "$data/after.txt" || fail "the restored tables differ from the backed-up ones"
pass
quit_program

echo "maintenance tmux: $checks checks passed"
