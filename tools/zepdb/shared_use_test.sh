#!/usr/bin/env bash
# Shared use of one table by two engines: zepdb (this program's engine,
# through its shared-use routines) and xb (another dBASE engine, as the
# companion income-tax program uses). Each part puts processes of both
# engines on a copy of the fixture ZEP509 with its index:
#   appends   2 zepdb + 2 xb appenders, 2,000 records each; then zepdb check
#             passes and xb's reading of the index equals a fresh build's;
#             zepdb opens the table again and again meanwhile, never failing
#   locks     exclusive, shared, file and record locks refused both ways
#   updates   2 zepdb + 2 xb adding 1 to one number 1,000 times each: 4,000
#   kills     zepdb appenders killed at random moments (SIGKILL); an
#             exclusive open repairs what they left, zepdb check passes and
#             every record they reported committed is there
# Usage: shared_use_test.sh ZEPDB XB FIXTURES [PART...]   (default: all parts)
set -u

zepdb=$1
xb=$2
fixtures=$3
shift 3
parts=${*:-appends locks updates kills}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$zepdb" ] || fail "no zepdb at $zepdb"
[ -x "$xb" ] || fail "the other engine is missing: no executable $xb (../shared/tools/xbase/xb)"
[ -f "$fixtures/dbf/ZEP509.dbf" ] && [ -f "$fixtures/dbf/ZEP509.cdx" ] ||
  fail "the fixtures are missing: no $fixtures/dbf/ZEP509.dbf and .cdx (../shared/fixtures)"

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

fresh_table() {  # fresh_table DIR: a copy of ZEP509 with its index
  rm -rf "$1"
  mkdir -p "$1"
  cp "$fixtures/dbf/ZEP509.dbf" "$fixtures/dbf/ZEP509.cdx" "$1/"
  chmod u+w "$1"/*
}

check_table() {  # check_table DIR WHAT
  local out
  out=$("$zepdb" check "$1/ZEP509.dbf" "$1/ZEP509.cdx" 2>&1) || fail "$2: zepdb check: $out"
}

part_appends() {
  local t=$work/appends
  fresh_table "$t"
  "$zepdb" append "$t/ZEP509.dbf" 2000 Z1 >"$t/z1.out" 2>&1 &
  local z1=$!
  "$zepdb" append "$t/ZEP509.dbf" 2000 Z2 >"$t/z2.out" 2>&1 &
  local z2=$!
  "$xb" append "$t/ZEP509.dbf" 2000 X1 >"$t/x1.out" 2>&1 &
  local x1=$!
  "$xb" append "$t/ZEP509.dbf" 2000 X2 >"$t/x2.out" 2>&1 &
  local x2=$!
  # Opens while the others append: never "damaged".
  local opens=0
  while kill -0 $z1 $z2 $x1 $x2 2>/dev/null; do
    "$zepdb" hold "$t/ZEP509.dbf" shared 0 >"$t/open.out" 2>&1 ||
      fail "appends: an open during the appends failed: $(cat "$t/open.out")"
    opens=$((opens + 1))
  done
  for p in $z1 $z2 $x1 $x2; do wait $p || fail "appends: an appender failed: $(cat "$t"/*.out)"; done
  for f in z1 z2 x1 x2; do
    [ "$(wc -l <"$t/$f.out")" -eq 2000 ] || fail "appends: $f reported $(wc -l <"$t/$f.out") records"
  done
  [ "$(sort -n "$t"/[zx][12].out | uniq | wc -l)" -eq 8000 ] || fail "appends: two appenders got one record number"
  check_table "$t" appends
  # The other engine reads the index exactly as a fresh build.
  mkdir -p "$t/theirs" "$t/fresh"
  "$xb" dump "$t/ZEP509.dbf" "$t/theirs" "$t/ZEP509.cdx" >/dev/null || fail "appends: xb dump failed"
  cp "$t/ZEP509.dbf" "$t/fresh/"
  "$zepdb" index "$t/fresh/ZEP509.dbf" "CPF+ATV_EXTER+DTOS(DT_LC)" "$t/fresh/ZEP509.cdx" ||
    fail "appends: zepdb index failed"
  "$xb" dump "$t/fresh/ZEP509.dbf" "$t/fresh" "$t/fresh/ZEP509.cdx" >/dev/null || fail "appends: xb dump failed"
  cmp -s "$t/theirs/ZEP509.order.txt" "$t/fresh/ZEP509.order.txt" ||
    fail "appends: the index differs from a fresh build: $(diff "$t/theirs/ZEP509.order.txt" "$t/fresh/ZEP509.order.txt" | head -5)"
  [ "$(wc -l <"$t/theirs/ZEP509.records.txt")" -eq 28000 ] || fail "appends: xb sees $(wc -l <"$t/theirs/ZEP509.records.txt") records"
  echo "appends: ok ($opens opens meanwhile)"
}

# One holder of either engine against one taker of either engine.
#   HOLD_MODE  TAKE_MODE  TAKE_RECNO  expected
lock_cases=(
  "exclusive shared    - REFUSED"
  "exclusive exclusive - REFUSED"
  "shared    exclusive - REFUSED"
  "shared    shared    - OPENED"
  "flock     flock     - REFUSED"
  "flock     rlock     5 REFUSED"
  "rlock5    rlock     5 REFUSED"
  "rlock5    rlock     6 LOCKED"
  "rlock5    flock     - REFUSED"
  "shared    flock     - LOCKED"
)

run_tool() {  # run_tool ENGINE ARGS..., in a subshell only (it execs)
  if [ "$1" = zepdb ]; then exec "$zepdb" "${@:2}"; else exec "$xb" "${@:2}"; fi
}

part_locks() {
  local t=$work/locks
  fresh_table "$t"
  local holder taker c hold_mode take_mode take_recno want got pid
  for holder in zepdb xb; do
    for taker in zepdb xb; do
      for c in "${lock_cases[@]}"; do
        read -r hold_mode take_mode take_recno want <<<"$c"
        rm -f "$t/held"
        if [ "$hold_mode" = rlock5 ]; then
          run_tool $holder hold "$t/ZEP509.dbf" rlock 30 5 >"$t/held" &
        else
          run_tool $holder hold "$t/ZEP509.dbf" "$hold_mode" 30 >"$t/held" &
        fi
        pid=$!
        for _ in $(seq 1 300); do [ -s "$t/held" ] && break; sleep 0.01; done
        grep -q -e OPENED -e LOCKED "$t/held" || fail "locks: $holder could not take $hold_mode: $(cat "$t/held")"
        if [ "$take_recno" = - ]; then
          got=$(run_tool $taker hold "$t/ZEP509.dbf" "$take_mode" 0 2>&1)
        else
          got=$(run_tool $taker hold "$t/ZEP509.dbf" "$take_mode" 0 "$take_recno" 2>&1)
        fi
        kill $pid 2>/dev/null
        wait $pid 2>/dev/null
        case $got in
          *"-> $want"*) ;;
          *) fail "locks: $holder holds $hold_mode, $taker takes $take_mode $take_recno: want $want, got: $got" ;;
        esac
      done
    done
  done
  echo "locks: ok (${#lock_cases[@]} cases x 4 pairs)"
}

part_updates() {
  local t=$work/updates
  fresh_table "$t"
  local before
  before=$("$xb" dump "$t/ZEP509.dbf" "$t" >/dev/null && sed -n 7p "$t/ZEP509.records.txt" | cut -d'|' -f7)
  local pids=()
  "$zepdb" update "$t/ZEP509.dbf" 7 VALOR 1000 >"$t/z1.out" 2>&1 &
  pids+=($!)
  "$zepdb" update "$t/ZEP509.dbf" 7 VALOR 1000 >"$t/z2.out" 2>&1 &
  pids+=($!)
  "$xb" update "$t/ZEP509.dbf" 7 VALOR 1000 >"$t/x1.out" 2>&1 &
  pids+=($!)
  "$xb" update "$t/ZEP509.dbf" 7 VALOR 1000 >"$t/x2.out" 2>&1 &
  pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || fail "updates: an updater failed: $(cat "$t"/*.out)"; done
  "$xb" dump "$t/ZEP509.dbf" "$t" >/dev/null || fail "updates: xb dump failed"
  local after
  after=$(sed -n 7p "$t/ZEP509.records.txt" | cut -d'|' -f7)
  [ "$after" = "$(awk -v b="$before" 'BEGIN { printf "%.2f", b + 4000 }')" ] || fail "updates: VALOR went from $before to $after, not by 4000"
  check_table "$t" updates
  echo "updates: ok ($before + 4000 = $after)"
}

part_kills() {
  local t=$work/kills round pid want
  fresh_table "$t"
  : >"$t/committed"
  for round in $(seq 1 6); do
    "$xb" append "$t/ZEP509.dbf" 300 X$round >>"$t/theirs" 2>&1 &
    local other=$!
    "$zepdb" append "$t/ZEP509.dbf" 100000 K$round >"$t/k.out" 2>&1 &
    pid=$!
    sleep "0.$((RANDOM % 9 + 1))"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    wait $other || fail "kills: the other engine failed beside the killed one: $(tail -3 "$t/theirs")"
    sed "s/\$/|K$round/" "$t/k.out" >>"$t/committed"
    # An exclusive open (as every declaration save does) repairs; then the
    # whole check passes.
    "$zepdb" hold "$t/ZEP509.dbf" exclusive 0 >"$t/repair" 2>&1 || fail "kills: exclusive open failed: $(cat "$t/repair")"
    check_table "$t" "kills, round $round"
  done
  # Every record zepdb reported committed holds what it wrote.
  "$zepdb" dump "$t/ZEP509.dbf" >"$t/records" || fail "kills: dump failed"
  local n present
  n=$(wc -l <"$t/committed")
  present=$(awk -F'|' 'FILENAME == ARGV[1] { want[$1] = $2; next }
    ($1 in want) && $2 == " " && index($3, want[$1] "-") == 1 { ok++ }
    END { print ok + 0 }' "$t/committed" "$t/records")
  [ "$present" -eq "$n" ] || fail "kills: $((n - present)) of $n committed records are not there"
  echo "kills: ok ($n committed records present after 6 kills)"
}

# By hand (not in the default parts): ROUNDS kills (default 20) of either
# engine's appender, in turn, beside an appender of the other; counts what
# zepdb check says before the mending, what the exclusive open mends, and
# whether the check and every committed record hold after it.
part_killstats() {
  local t=$work/killstats round victim pid other before=0 after=0 mended=0 lost=0 verdicts=""
  fresh_table "$t"
  for round in $(seq 1 "${ROUNDS:-20}"); do
    if [ $((round % 2)) -eq 1 ]; then victim=zepdb; else victim=xb; fi
    run_tool $victim append "$t/ZEP509.dbf" 100000 V$round >"$t/v.out" 2>&1 &
    pid=$!
    if [ $victim = zepdb ]; then
      "$xb" append "$t/ZEP509.dbf" 200 O$round >/dev/null 2>&1 &
    else
      "$zepdb" append "$t/ZEP509.dbf" 200 O$round >/dev/null 2>&1 &
    fi
    other=$!
    sleep "0.$((RANDOM % 9 + 1))"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    wait $other
    local out
    if out=$("$zepdb" check "$t/ZEP509.dbf" "$t/ZEP509.cdx" 2>&1); then
      before=$((before + 1))
    else
      verdicts="$verdicts
  $victim killed: $(echo "$out" | head -1 | sed 's|.*/||')"
    fi
    "$zepdb" hold "$t/ZEP509.dbf" exclusive 0 >/dev/null 2>"$t/mend"
    if [ -s "$t/mend" ]; then
      mended=$((mended + 1))
      verdicts="$verdicts
    mended: $(iconv -f CP860 -t UTF-8 "$t/mend" 2>/dev/null | tr '\n' ' ' | sed 's|zepdb: ||g')"
    fi
    "$zepdb" check "$t/ZEP509.dbf" "$t/ZEP509.cdx" >/dev/null 2>&1 && after=$((after + 1))
    "$zepdb" dump "$t/ZEP509.dbf" >"$t/records"
    local missing
    missing=$(awk -F'|' -v tag="V$round-" 'FILENAME == ARGV[1] { want[$1] = 1; next }
      ($1 in want) && index($3, tag) == 1 { delete want[$1] }
      END { print length(want) }' "$t/v.out" "$t/records")
    lost=$((lost + missing))
  done
  echo "killstats: ${ROUNDS:-20} kills (odd rounds zepdb, even rounds xb)"
  echo "  zepdb check passed before mending: $before; mended by the exclusive open: $mended"
  echo "  zepdb check passed after the exclusive open: $after; committed records lost: $lost"
  echo "  check before mending said:$verdicts"
}

for part in $parts; do
  "part_$part"
done
