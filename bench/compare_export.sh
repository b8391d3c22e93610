#!/bin/bash
# Exports the same generated invoice tables with our table export and with pgdbf, side by side
# in one run, and prints the wall and the cpu (user + system) times of each, the ratios
# ours / pgdbf, and the peak resident memory of our export.
#
#   bench/compare_export.sh [RECORDS_PER_TABLE ...]
#
# Each size is the number of records in fap.dbf and in fav.dbf alike; the default
# "50000 1000000" gives 100,000 and 2,000,000 records in all, to show that memory stays flat.
# Environment: ZERED_BENCH_BUILD, the build folder (build-release; configured as Release when
# new, bench_export is brought up to date); REPEAT, rounds per size (5): every round runs each
# side once, in an order that alternates from round to round, and each figure is the median
# of the rounds, so that other load on a shared machine weighs on all sides alike;
# ZERED_BENCH_BASELINE, another bench_export (an earlier build) to time as the side "before".
# The tables are generated once into the build folder and reused.
#
# Ours runs as the program does: a whole process that reads both tables through the table
# cursor and writes sa2.txt to disk (flushed before it replaces the old file). pgdbf converts
# both tables with their memo files to PostgreSQL text on /dev/null, once as stored ("pgdbf")
# and once converted from cp1250 to UTF-8 by iconv ("pgdbf_iconv").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ZERED_BENCH_BUILD:-$root/build-release}
repeat=${REPEAT:-5}
baseline=${ZERED_BENCH_BASELINE:-}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50000 1000000)

command -v pgdbf >/dev/null || { echo "pgdbf is not installed (apt-get install pgdbf)" >&2; exit 1; }
[[ $repeat =~ ^[1-9][0-9]*$ ]] || { echo "REPEAT must be a positive number: $repeat" >&2; exit 2; }
[[ -z $baseline || -x $baseline ]] || { echo "ZERED_BENCH_BASELINE is no program: $baseline" >&2; exit 2; }
bench=$build/bench/bench_export
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERED_GUI=OFF >/dev/null
fi
if ! cmake --build "$build" --target bench_export -j 2 >"$build/bench_export.log" 2>&1; then
  cat "$build/bench_export.log" >&2
  exit 1
fi

# timed TIMES OUTPUT COMMAND...: runs the command with its output to the file OUTPUT and
# appends "wall cpu" seconds to the file TIMES (cpu = user + system, which other load on a
# shared machine hardly changes). A failing command ends the script with its messages.
timed() {
  local times=$1 output=$2 TIMEFORMAT='%3R %3U %3S'
  shift 2
  if ! { time "${@}" >"$output" 2>"$work/errors"; } 2>"$work/time"; then
    echo "failed: $*" >&2
    cat "$work/errors" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time" >>"$times"
}
# The median of column $2 of the timing file $1.
median() {
  sort -n -k"$2,$2" "$1" | awk -v k="$2" '{ v[NR] = $k }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

run_side() {
  case "$1" in
    ours) "$bench" --once --tables="$tables" ;;
    before) "$baseline" --once --tables="$tables" ;;
    pgdbf)
      pgdbf -m "$tables/fap.fpt" "$tables/fap.dbf" && pgdbf -m "$tables/fav.fpt" "$tables/fav.dbf"
      ;;
    pgdbf_iconv)
      pgdbf -s cp1250 -m "$tables/fap.fpt" "$tables/fap.dbf" &&
        pgdbf -s cp1250 -m "$tables/fav.fpt" "$tables/fav.dbf"
      ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sides=(ours pgdbf pgdbf_iconv)
[[ -n $baseline ]] && sides+=(before)
echo "median of $repeat rounds; every round runs each side once, the order alternating"
printf '%-9s %9s | %7s %7s %7s %5s %7s' records exported ours_s pgdbf_s iconv_s r_pg r_iconv
printf ' | %8s %8s %9s %5s %7s' ours_cpu pg_cpu iconv_cpu r_pg r_iconv
[[ -n $baseline ]] && printf ' | %8s %10s' before_s before_cpu
printf ' | %8s\n' peak_MiB
for size in "${sizes[@]}"; do
  tables=$build/bench/invoice_tables_$size
  if [ ! -f "$tables/fap.dbf" ] || [ ! -f "$tables/fav.dbf" ]; then
    /usr/bin/python3 "$here/make_invoice_tables.py" "$tables" "$size" >/dev/null
  fi
  for side in "${sides[@]}"; do : >"$work/$side"; done
  peak=0
  for ((run = 0; run < repeat; run++)); do
    order=("${sides[@]}")
    if ((run % 2 == 1)); then
      order=()
      for ((i = ${#sides[@]} - 1; i >= 0; i--)); do order+=("${sides[i]}"); done
    fi
    for side in "${order[@]}"; do
      timed "$work/$side" "$work/report" run_side "$side"
      if [[ $side == ours ]]; then
        exported=$(awk '$1 == "records" { print $2 }' "$work/report")
        kib=$(awk '$1 == "peak_rss_kib" { print $2 }' "$work/report")
        [ "$kib" -gt "$peak" ] && peak=$kib
      fi
    done
  done
  declare -A wall=() cpu=()
  for side in "${sides[@]}"; do
    wall[$side]=$(median "$work/$side" 1)
    cpu[$side]=$(median "$work/$side" 2)
  done
  awk -v n=$((2 * size)) -v e="$exported" -v ow="${wall[ours]}" -v pw="${wall[pgdbf]}" \
    -v iw="${wall[pgdbf_iconv]}" -v oc="${cpu[ours]}" -v pc="${cpu[pgdbf]}" \
    -v ic="${cpu[pgdbf_iconv]}" 'BEGIN {
      printf "%-9d %9d | %7.3f %7.3f %7.3f %5.2f %7.2f | %8.3f %8.3f %9.3f %5.2f %7.2f",
             n, e, ow, pw, iw, ow / pw, ow / iw, oc, pc, ic, oc / pc, oc / ic }'
  [[ -n $baseline ]] && printf ' | %8.3f %10.3f' "${wall[before]}" "${cpu[before]}"
  awk -v p="$peak" 'BEGIN { printf " | %8.1f\n", p / 1024 }'
done
