#!/usr/bin/env bash
# Runs every benchmark binary of a build, median of repetitions.
set -euo pipefail
dir=$1
found=0
while IFS= read -r b; do
  found=1
  echo "== $b"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done < <(find "$dir" -type f -name '*_bench' -perm -u+x | sort)
[ $found -eq 1 ] || echo "no benchmarks built"
