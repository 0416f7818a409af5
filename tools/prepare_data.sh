#!/usr/bin/env bash
# Makes the default data folder that `make run` starts the program on: the
# folder itself and the installation tables the program never creates
# (CODABENS, STATUS, TABPAIS, HELPATXT with its memo file), each with its
# index file, built with zepdb from store/install/*.records.txt.
#
# A table already in the folder (in any case of its name) is left alone, so
# the user's data is never replaced. Each table is built in a scratch folder
# and moved in only when complete.
#
# Usage: prepare_data.sh DATA_FOLDER [ZEPDB]
#   ZEPDB defaults to build/release/tools/zepdb/zepdb of this repository.
set -euo pipefail
data=$1
root=$(cd "$(dirname "$0")/.." && pwd)
zepdb=${2:-${ZEPDB:-$root/build/release/tools/zepdb/zepdb}}
install=$root/store/install
mkdir -p "$data"

# Table, index key and fields as the layouts give them (store/tables.cpp);
# store_test (InstallationScripts) fails when they differ.
tables=(
  "CODABENS|CODBEM|CODBEM:N:2:0 DESCBENS:C:60"
  "STATUS|cod|COD:N:2:0 DESCRICAO:C:13"
  "TABPAIS|CODPAIS|CODPAIS:C:3 NOMPAIS:C:40"
  "HELPATXT|UPPER(NOME)|NOME:C:10 TEXTO:M:10"
)

has_file() {  # folder, name: true when the folder holds the name in any case
  [ -n "$(find "$1" -maxdepth 1 -iname "$2" -print -quit)" ]
}

if [ ! -x "$zepdb" ]; then
  echo "prepare_data: zepdb not found at $zepdb (build target zepdb first)" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for entry in "${tables[@]}"; do
  IFS='|' read -r name key fields <<<"$entry"
  if has_file "$data" "$name.dbf"; then continue; fi
  if [ "$name" = HELPATXT ] && has_file "$data" "$name.dbt"; then
    echo "prepare_data: $data holds HELPATXT.dbt without its table; left as it is" >&2
    continue
  fi
  # shellcheck disable=SC2086  # the fields are separate arguments
  "$zepdb" create "$scratch/$name.dbf" $fields >/dev/null
  "$zepdb" load "$scratch/$name.dbf" "$install/$name.records.txt" >/dev/null
  "$zepdb" index "$scratch/$name.dbf" "$key" "$scratch/$name.cdx" >/dev/null
  "$zepdb" check "$scratch/$name.dbf" "$scratch/$name.cdx" >/dev/null
  for f in "$scratch/$name".*; do mv "$f" "$data/"; done
  echo "prepare_data: $name created in $data"
done
