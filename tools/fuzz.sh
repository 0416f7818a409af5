#!/usr/bin/env bash
# Builds the table engine's fuzz targets with clang (libFuzzer, ASan, UBSan)
# outside the normal build and runs each for SECONDS from its corpus kept in
# runtime/table/fuzz/corpus/<target>/: the table reader (dbf), the memo reader
# (dbt), the index (cdx) and the key-expression compiler (key_expr).
#
# Usage: tools/fuzz.sh [SECONDS_EACH] [TARGET...]
#
# The kept corpus is only read; the run's new inputs go to build/fuzz. When a
# target crashes, hangs or a sanitizer reports, the input that did it is copied
# into the kept corpus (where the test build replays it from then on), the
# report is shown and the script fails: commit that input with the fix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dbf dbt cdx key_expr)
out=$root/build/fuzz
kept=$root/runtime/table/fuzz/corpus
mkdir -p "$out"

# The engine's own sources: everything but tests, benchmarks and programs.
sources=()
for f in "$root"/runtime/{base,codepage,keys,table,table/internal}/*.cpp; do
  case $f in
    *_test.cpp|*_bench.cpp|*/test_fixtures.cpp|*/table_lock_helper.cpp) ;;
    *) sources+=("$f") ;;
  esac
done
flags=(-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined -I"$root")

# The engine once, instrumented for coverage; then each target links it.
echo "== fuzz: building the engine"
mkdir -p "$out/obj"
objects=()
for f in "${sources[@]}"; do
  objects+=("$out/obj/$(echo "${f#$root/}" | tr / _).o")
done
printf '%s\n' "${sources[@]}" | ROOT=$root OUT=$out xargs -P "$(nproc)" -I{} bash -c '
  f={}; o=$OUT/obj/$(echo "${f#$ROOT/}" | tr / _).o
  clang++ '"${flags[*]}"' -fsanitize=fuzzer-no-link -c "$f" -o "$o"'

failed=()
for t in "${targets[@]}"; do
  echo "== fuzz $t: building"
  clang++ "${flags[@]}" -fsanitize=fuzzer "$root/runtime/table/fuzz/${t}_fuzz.cpp" "${objects[@]}" -o "$out/${t}_fuzz"
  work=$out/$t-corpus
  art=$out/$t-artifacts
  mkdir -p "$work" "$art"
  rm -f "$art"/*
  echo "== fuzz $t: ${seconds}s"
  if ! (cd "$out" && "./${t}_fuzz" -max_len=70000 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=1 -artifact_prefix="$art/" "$work" "$kept/$t" > "$out/$t.log" 2>&1); then
    tail -n 60 "$out/$t.log"
    for a in "$art"/*; do
      [ -e "$a" ] || continue
      cp "$a" "$kept/$t/$(basename "$a")"
      echo "fuzz $t: the input that failed is kept as runtime/table/fuzz/corpus/$t/$(basename "$a")"
    done
    failed+=("$t")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$out/$t.log" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing found nothing in ${targets[*]} (${seconds}s each)"
