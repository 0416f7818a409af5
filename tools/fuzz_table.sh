#!/usr/bin/env bash
# Builds the table and memo readers' fuzz targets with clang (libFuzzer, ASan,
# UBSan) outside the normal build and runs each.
# Usage: tools/fuzz_table.sh [SECONDS_EACH] [dbf|dbt|both]
# The corpora start from the fixture files and are kept in build/fuzz_table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
which=${2:-both}
out=$root/build/fuzz_table
t=$root/runtime/table
sources=("$t/table.cpp" "$t/table_bulk.cpp" "$t/internal/area.cpp" "$t/key_expr.cpp" "$t/internal/mem_files.cpp" "$t/internal/order.cpp"
         "$t/internal/dbf_file.cpp" "$t/internal/dbt_memo.cpp" "$t/internal/lock_scheme.cpp"
         "$t/internal/posix_files.cpp" "$t/net.cpp" "$root/runtime/base/date.cpp" "$root/runtime/base/clock.cpp"
         "$root/runtime/codepage/cp860.cpp")
for f in "$t"/internal/cdx_*.cpp; do
  [[ $f == *_test.cpp ]] || sources+=("$f")
done
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")
run() {
  local name=$1 ext=$2
  mkdir -p "$out/$name-corpus"
  clang++ "${flags[@]}" "$t/fuzz/$name.cpp" "${sources[@]}" -o "$out/$name"
  for f in "$root"/../shared/fixtures/dbf/*."$ext"; do
    # Seeds kept small: the first 64 KiB of each fixture.
    head -c 65536 "$f" > "$out/$name-corpus/$(basename "$f")"
  done
  (cd "$out" && "./$name" -max_len=70000 -max_total_time="$seconds" -timeout=10 "$name-corpus")
}
mkdir -p "$out"
[[ $which == dbt ]] || run dbf_fuzz dbf
[[ $which == dbf ]] || run dbt_fuzz dbt
