#!/usr/bin/env bash
# Builds the CDX index fuzz target with clang (libFuzzer, ASan, UBSan) outside
# the normal build and runs it. Usage: tools/fuzz_cdx.sh [SECONDS] [JOBS]
# The corpus starts from the fixture index files and is kept in build/fuzz_cdx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
out=$root/build/fuzz_cdx
mkdir -p "$out/corpus"
t=$root/runtime/table
sources=("$t/fuzz/cdx_fuzz.cpp" "$t/key_expr.cpp" "$t/internal/mem_files.cpp" "$root/runtime/base/date.cpp")
for f in "$t"/internal/cdx_*.cpp; do
  [[ $f == *_test.cpp ]] || sources+=("$f")
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "${sources[@]}" -o "$out/cdx_fuzz"
for f in "$root"/../shared/fixtures/dbf/*.cdx; do
  [ -e "$f" ] && cp -n "$f" "$out/corpus/" 2>/dev/null || true
done
cd "$out"
exec ./cdx_fuzz -max_len=40000 -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -timeout=10 corpus
