#!/usr/bin/env bash
# The lists of pages 1, 5 and 6 in the real zep2009, in a detached tmux
# session of 80 x 25. " Atividade no &Brasil " (Alt+B) and a new taxpayer by
# CPF: on page 1 two properties (a share of 100,01 refused on the way, 100,00
# taken, an area of 150 pasted into a share refused), on page 5 an asset
# whose unknown code 77 opens the list of asset codes, where the sixth is
# picked, on page 6 a debt with its totals; "Sim" saves. Then " Atividade no
# &Exterior " (Alt+E) for the same taxpayer: a property whose unknown country
# opens the list of countries, receipts of 1.000,00, expenses of 400,00 and a
# dollar value of 2,00 give 300,00, 100,00 and, at the configured 2,3362,
# 233,62 in the row and in the totals; "Sim" saves. The other dBASE engine
# (xb) reads ZEP209, ZEP309 and ZEP409 back, field by field.
# Usage: editors_tmux_test.sh path/to/zep2009 path/to/zepdb
set -euo pipefail
bin=$1
zepdb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/tmux_session.sh"
other_engine

new_taxpayer "11144477735"
wait_row 3 "111.444.777-35"
pass

# Page 1: past the name and the status into the property list. A share of
# 100,01 is refused and Esc leaves the cell empty; 50 is taken.
send Enter Enter
wait_for "Nro.R.Fed"
type_text "11"
type_text "100.01"
wait_for "Confira a participação digitada. Essa não pode!"
send Enter
escape
wait_row 11 "│11 │      │    │"
type_text "50"; send Enter
type_text "1"
type_text "Fazenda Um"; send Enter
type_text "Ibiuna SP"; send Enter
type_text "150"; send Enter
type_text "12345678"
wait_row 11 "│11 │ 50.00│1   │Fazenda Um        │Ibiuna SP         │    150,0│1234567.8    │"
type_text "19"
type_text "100"; send Enter
type_text "2"
type_text "Sitio Dois"; send Enter
wait_row 12 "│19 │100.00│2   │Sitio Dois        │"
if screen | grep -qF "Essa não pode"; then fail "a share of 100,00 was refused"; fi
pass

# The first property's area (150) copied with Alt+M and pasted with Alt+C
# into its share meets the share's check: refused, the share stays 50.
send Up Right
sleep 0.2
send M-m
sleep 0.3
send Left Left Left Left
sleep 0.2
send M-c
wait_for "Confira a participação digitada. Essa não pode!"
send Enter
wait_row 11 "│11 │ 50.00│1   │"
pass

# Page 5: the unknown code 77 opens the list of asset codes; the sixth row
# ("Tratores e implementos agrícolas") is taken. An unknown situation shows
# the codes and leaves 0.
send F5
wait_for "(8) BENS DA ATIVIDADE RURAL"
type_text "1"; send Enter
type_text "Trator Massey"; send Enter
type_text "77"
wait_for "Cod.│  Tipo"
wait_for "Tratores e implementos"
send Down Down Down Down Down
sleep 0.2
send Enter
wait_row 5 "│  1│Trator Massey                                        │ 6│"
type_text "1500"; send Enter
# Situation 5 does not exist: the codes are shown and the cell keeps 0.
type_text "5"
wait_for "4 - Aquisicao a prazo"
send Enter
wait_row 5 "│ 6│     1.500,00│  │"
pass

# Page 6: a debt; its totals on row 19.
send Tab
wait_for "(9) DIVIDAS VINCULADAS"
type_text "1"; send Enter
type_text "Banco do Brasil"; send Enter
type_text "1000"; send Enter
type_text "250"; send Enter
type_text "125.5"; send Enter
wait_row 19 "│Totais  │     1.000,00│       250,00│       125,50 │"
pass

end_declaration

# Abroad, the same taxpayer (no question: the register has the CPF).
send M-e
wait_for "C P F"
send -l "11144477735"
wait_for "Atividade Rural exercida no Exterior"
send Enter Enter
wait_for "País"
type_text "11"
type_text "100"; send Enter
type_text "1"
type_text "Estancia"; send Enter
type_text "Pampa"; send Enter
type_text "10"; send Enter
# An unknown country opens the list of countries; the third is Alemanha.
type_text "ZZZ"
wait_for "Nome do País"
wait_for "023 │Alemanha"
send Down Down
sleep 0.2
send Enter
wait_row 11 "│     10,0│023 │"
type_text "1000"; send Enter
type_text "400"; send Enter
type_text "2"; send Enter
wait_row 11 "│      1.000,00│        400,00│     2,00│        300,00"
wait_row 20 "TOTAIS Resultado 1 U$         300,00 20% da Receita Bruta US$         100,00"
wait_row 21 "20% da Receita Bruta  R$         233,62"
# The last columns: the two results of the 20 % option.
send C-End
wait_row 9 "│Opc.20% em US$│Opc.20% em R$"
wait_row 11 "│        300,00│        100,00│        233,62"
pass

end_declaration

# The other engine reads the tables back: record, deletion mark, then the
# fields in the layout's order (text at full width, numbers with all their
# decimals).
out="$data/xb"
mkdir -p "$out"
declare -A fields=(
  [ZEP209]="CPF ATV_EXTER I2_01 I2_02 I2_03 I2_04 I2_05 I2_06 I2_07 CODPAIS RECEXT DESEXT VALUSE RESUS OPC20US OPC20RS"
  [ZEP309]="CPF ATV_EXTER ITEM CODIGO I8_0 I8_1 I8_2 I8_3 I8_4"
  [ZEP409]="CPF ATV_EXTER I9_0 ITEM I9_1 I9_2 I9_3 I9_4 I9_5")
for t in ZEP209 ZEP309 ZEP409; do
  file=$(find "$data" -maxdepth 1 -iname "$t.dbf" -print -quit)
  [ -n "$file" ] || fail "$t was not written"
  "$xb" dump "$file" "$out" >/dev/null
  mv "$out/$(basename "${file%.*}").records.txt" "$out/$t.txt" 2>/dev/null || true
done
# The records of a table, in record order, each with every field of the
# layout expected: "FIELD=value ..." (values without trailing blanks; "_"
# stands for a blank).
expect() {
  local table=$1 want=$2 got
  shift 2
  got=$(grep -c . "$out/$table.txt")
  [ "$got" -eq "$want" ] || fail "$table holds $got records, expected $want: $(cat "$out/$table.txt")"
  local record=0
  for row in "$@"; do
    record=$((record + 1))
    local line
    line=$(sed -n "${record}p" "$out/$table.txt")
    IFS='|' read -r -a cells <<<"$line"
    [ "${cells[1]}" = " " ] || fail "$table record $record is deleted"
    local named
    named=$(for pair in $row; do echo "${pair%%=*}"; done | sort | tr '\n' ' ')
    [ "$named" = "$(echo ${fields[$table]} | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
      fail "$table record $record: the test names $named"
    for pair in $row; do
      local name=${pair%%=*} value=${pair#*=} i=2 found=""
      for f in ${fields[$table]}; do
        if [ "$f" = "$name" ]; then
          found=$(echo "${cells[$i]}" | sed 's/ *$//')
          break
        fi
        i=$((i + 1))
      done
      value=${value//_/ }
      [ "$found" = "$value" ] || fail "$table record $record $name: '$found', expected '$value'"
    done
  done
  pass
}
expect ZEP209 3 \
  "CPF=11144477735 ATV_EXTER= I2_01=Fazenda_Um I2_02=150.00 I2_03=12345678 I2_04=50.00 I2_05=1 I2_06=Ibiuna_SP I2_07=11
   CODPAIS= RECEXT=0.00 DESEXT=0.00 VALUSE=0.00 RESUS=0.00 OPC20US=0.00 OPC20RS=0.00" \
  "CPF=11144477735 ATV_EXTER= I2_01=Sitio_Dois I2_02=0.00 I2_03= I2_04=100.00 I2_05=2 I2_06= I2_07=19
   CODPAIS= RECEXT=0.00 DESEXT=0.00 VALUSE=0.00 RESUS=0.00 OPC20US=0.00 OPC20RS=0.00" \
  "CPF=11144477735 ATV_EXTER=X I2_01=Estancia I2_02=10.00 I2_03= I2_04=100.00 I2_05=1 I2_06=Pampa I2_07=11
   CODPAIS=023 RECEXT=1000.00 DESEXT=400.00 VALUSE=2.00 RESUS=300.00 OPC20US=100.00 OPC20RS=233.62"
expect ZEP309 1 "CPF=11144477735 ATV_EXTER= ITEM=1 CODIGO=6 I8_0=10 I8_1=Trator_Massey I8_2=1500.00 I8_3= I8_4=0"
expect ZEP409 1 "CPF=11144477735 ATV_EXTER= I9_0=10 ITEM=1 I9_1=Banco_do_Brasil I9_2=1000.00 I9_3=250.00 I9_4=125.50 I9_5=0.00"
echo "editors tmux test: $checks checks passed"
