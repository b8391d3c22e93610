#!/usr/bin/env bash
# Times the Windows program under Wine side by side with the Linux program on the same
# generated tables and the same private MariaDB, and prints the medians and the ratios
# Windows / Linux.
#
#   bench/compare_windows_build.sh [SMALL [LARGE [BUILD_FOLDER [WINDOWS_BUILD_FOLDER]]]]
#
# SMALL, LARGE: records in fap.dbf and in fav.dbf alike (1000 and 200000).
# BUILD_FOLDER: a Release build folder for the Linux program (build-bench10; zered is built
# there). WINDOWS_BUILD_FOLDER: the Windows build (build-windows: scripts/build-windows and
# scripts/build-libmariadb-dll first).
#
# What is timed, for each size and each program, from the start of the command (`zered /A`,
# `wine64 zered.exe /A`) in its own program folder:
#   export    the connection settings name a loopback port where nobody listens: the run reads
#             both tables, writes sa2.txt and sa.txt, loads the client library and is refused
#             at the connect. Timed up to the line "zered: SQL Error: ..." on standard error,
#             which the run writes as it fails (the Windows window then shows its box and is
#             ended by the script; the Linux window, offscreen, closes by itself).
#   complete  the whole unattended run against the private server, up to the end of the
#             process: tables, sa2.txt and sa.txt, connect, the 13 statements, the run log,
#             the window closed. "logged" is the time up to the run log's writing (its
#             modification time), "end" what the process took after it.
#   Wine start  once per round, wine_window_start.exe (built here with mingw-w64) in the same
#             prefix: Wine's own start of a program that shows and paints a window, up to its
#             line on standard error. Every run of the Windows program pays it, and no code
#             of the program's is in it; the export less it is printed beside the ratio.
# Every complete run must exit with 0, append a six-line block ending in " odeslano" to
# proto.txt and leave as many rows in pohledavky as the block counts records; sa2.txt and
# sa.txt of the two programs must be the same bytes. Each complete run starts on a server at
# rest (no dirty pages, nothing left to purge), and the server's own time for the script's
# statements is taken from its statement log: what the server spends on the same statements
# varies from run to run by more than the programs differ, and "client" (the run less the
# server's statements) is the programs' own share.
#
# Rounds: one untimed run of each program and scenario on the small tables first (file cache,
# Wine's caches, the server's tables); then every round runs each program once per scenario
# and size, the order alternating from round to round, so that the load of a shared machine
# weighs on both alike. Printed: the median of REPEAT rounds per program, the ratio of the
# medians, the median of the rounds' own ratios and the difference Windows - Linux, and the
# load average.
#
# The Linux program runs on Qt's offscreen platform, the Windows program on an X display under
# Wine (the script's own Xvfb when there is none), in a Wine prefix of the script's own
# (WINDOWS_BUILD_FOLDER/wine-bench), with regional settings from ZERED_LOCALE. Its wineserver is
# kept running for the whole script, so that no run pays for starting it; each run still pays
# for Wine's process start and, when no other Wine program is open, for its desktop process.
#
# The window manager. The script's X display has none. Wine's X11 driver, when it hides or
# destroys a window it believes a window manager manages, waits for that window manager to
# confirm the withdrawal, and gives up after 2 s; on a display without one every close of the
# window costs those 2 s, which Windows does not spend, nor Wine on a desktop with a window
# manager. The prefix therefore tells the X11 driver that no window manager manages its windows
# (HKCU\Software\Wine\X11 Driver, Managed=N), as is true of this display. WINE_MANAGED=Y
# measures as a default prefix does.
#
# Environment:
#   REPEAT             rounds (3)
#   ZERED_LOCALE       the locale both programs run under (cs_CZ.UTF-8: ANSI code page 1250)
#   WINE_MANAGED       N (default) or Y, see above
#   WINDOWS_BASELINE   another zered.exe (an earlier build) to time as the side "before", in a
#                      program folder of its own beside the others
#   RUN_TIMEOUT        seconds a run may take before it counts as failed (600)
#   PROFILE            1: afterwards one more export of the large tables by each program under
#                      perf, and the shares of the samples by process, module and function
#                      (the Windows program's own functions from its symbols), with the CPU
#                      time of the prefix's wineserver during that run
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=bench/run_log_block.sh
. "$here/run_log_block.sh"
small=${1:-1000}
large=${2:-200000}
build=${3:-$root/build-bench10}
windows_build=${4:-$root/build-windows}
repeat=${REPEAT:-3}
locale_name=${ZERED_LOCALE:-cs_CZ.UTF-8}
managed=${WINE_MANAGED:-N}
baseline=${WINDOWS_BASELINE:-}
run_timeout=${RUN_TIMEOUT:-600}
profile=${PROFILE:-0}
wine=/usr/lib/wine/wine64

for size in "$small" "$large"; do
  [[ $size =~ ^[0-9]+$ ]] || { echo "records per table must be a number: $size" >&2; exit 2; }
done
[[ $repeat =~ ^[1-9][0-9]*$ ]] || { echo "REPEAT must be a positive number: $repeat" >&2; exit 2; }
[[ $managed == N || $managed == Y ]] || { echo "WINE_MANAGED is N or Y: $managed" >&2; exit 2; }
[[ -z $baseline || -f $baseline ]] || { echo "WINDOWS_BASELINE is no file: $baseline" >&2; exit 2; }
[[ -f $windows_build/src/win32/zered.exe && -f $windows_build/libmariadb/bin/libmariadb.dll ]] ||
  { echo "build the Windows program first: scripts/build-windows, scripts/build-libmariadb-dll" >&2; exit 2; }
# The Windows program needs an X display under Wine.
if [[ -z ${DISPLAY:-} ]]; then exec xvfb-run -a "$0" "$@"; fi
mkdir -p "$build"
build=$(cd "$build" && pwd)
windows_build=$(cd "$windows_build" && pwd)

# --- build -----------------------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target zered -j 2 >/dev/null

work=$build/windows_build
mkdir -p "$work"
server=$work/server
export WINEPREFIX=$windows_build/wine-bench WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# --- server, Wine, tables, program folders ---------------------------------------------------
cleanup() {
  sh "$root/tests/support/mariadb_server.sh" stop "$server"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
sh "$root/tests/support/mariadb_server.sh" start "$server" >/dev/null
# shellcheck source=/dev/null
. <(sed 's/^/server_/' "$server/server.txt")
client=(mariadb --no-defaults --protocol=TCP -h "$server_host" -P "$server_port"
  -u "$server_admin_user" "-p$server_admin_password")
"${client[@]}" -e "CREATE DATABASE velbor CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci"
"${client[@]}" --default-character-set=utf8mb4 velbor <"$root/demo/schema.sql"
# Every statement's execution time on the server goes to mysql.slow_log.
"${client[@]}" -e "SET GLOBAL log_output='TABLE'; SET GLOBAL long_query_time=0;
  SET GLOBAL slow_query_log=1"
dirty_pages_pct=$("${client[@]}" -N -e 'SELECT @@innodb_max_dirty_pages_pct')
x86_64-w64-mingw32-g++ -std=c++20 -O2 -static "$here/wine_window_start.cpp" -o "$work/wine_window_start.exe" -lgdi32
# A loopback port where nobody listens: bound once to find it free, then let go.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# A wineserver of the prefix's own that stays for the whole script (it goes into the
# background by itself). The prefix is made once; the first start of Wine in it takes half a
# minute.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
LC_ALL=$locale_name "$wine" wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1

tables() { printf '%s/tables_%s' "$work" "$1"; }
for size in "$small" "$large"; do
  if [[ ! -f $(tables "$size")/fap.dbf || ! -f $(tables "$size")/fav.dbf ]]; then
    echo "generating $size records per table" >&2
    /usr/bin/python3 "$here/make_invoice_tables.py" "$(tables "$size")" "$size" >/dev/null
  fi
done

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
sides=(linux windows)
[[ -n $baseline ]] && sides+=(before)
# Lays out the program folder of a side for a size and a scenario: bin/ with the program,
# its window settings naming the tables, and the connection settings one folder up.
folder() { printf '%s/%s_%s_%s' "$work" "$1" "$2" "$3"; }
lay_out() {  # <side> <size> <scenario>
  local side=$1 size=$2 scenario=$3 dir data port=$server_port
  dir=$(folder "$side" "$size" "$scenario")
  rm -rf "$dir"
  mkdir -p "$dir/bin"
  [[ $scenario == export ]] && port=$closed_port
  printf '[LogON]\r\nIP=%s\r\nUser=%s\r\nPassword=%s\r\nSQLport=%s\r\n' \
    "$server_host" "$server_admin_user" "$server_admin_password" "$port" >"$dir/velbor05.ini"
  case "$side" in
    linux)
      cp "$build/src/qt/zered" "$dir/bin/"
      data="$(tables "$size")/"
      ;;
    windows | before)
      cp "$windows_build/libmariadb/bin/libmariadb.dll" "$dir/bin/"
      if [[ $side == windows ]]; then cp "$windows_build/src/win32/zered.exe" "$dir/bin/"; else cp "$baseline" "$dir/bin/zered.exe"; fi
      data="$(windows_path "$(tables "$size")")\\"
      ;;
  esac
  printf '[TForm1]\r\nFormVersion=0\r\nLMDBrowseEdit1_Path=%s\r\n' "$data" >"$dir/bin/zered.INI"
}
for side in "${sides[@]}"; do
  for size in "$small" "$large"; do
    for scenario in export complete; do lay_out "$side" "$size" "$scenario"; done
  done
done

# --- timing ----------------------------------------------------------------------------------
fail() {
  echo "compare_windows_build: $*" >&2
  exit 1
}
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# Sets the variable named $1 to the time in seconds, with a decimal point whatever the locale's
# separator (without a subshell, which would add its own time).
now() { printf -v "$1" '%s' "${EPOCHREALTIME/,/.}"; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
  END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rows() { "${client[@]}" -N velbor -e "SELECT COUNT(*) FROM $1"; }
# Sets cmd to the command of a side, to be started in its program folder's bin/.
program_command() {  # <side>
  case "$1" in
    linux) cmd=(env QT_QPA_PLATFORM=offscreen LC_ALL="$locale_name" ./zered /A) ;;
    *) cmd=(env LC_ALL="$locale_name" "$wine" zered.exe /A) ;;
  esac
}

# Starts a command in a folder and sets result to the time up to its first line on standard
# error that starts with "zered: " (kept in line); the process is ended afterwards if it has
# not ended by itself (the Windows window waits behind its box). With a profiler in front of
# the command (profiled=1), only the command's own processes are ended.
time_to_line() {  # <folder> <command ...>
  local dir=$1 fifo start line_at="" pid
  shift
  fifo=$work/stderr.fifo
  rm -f "$fifo"
  mkfifo "$fifo"
  now start
  (cd "$dir" && exec "$@") 2>"$fifo" >/dev/null &
  pid=$!
  while IFS= read -r -t "$run_timeout" line; do
    if [[ $line == "zered: "* ]]; then
      now line_at
      break
    fi
  done <"$fifo"
  if ((profiled)); then pkill -KILL -P "$pid" 2>/dev/null || true; else kill -KILL "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
  rm -f "$fifo"
  [[ -n $line_at ]] || fail "$*: no line within ${run_timeout}s"
  result=$(elapsed "$start" "$line_at")
}
profiled=0

# export: the time up to the run's failure line on standard error. Further words run the
# program under that command (a profiler).
time_export() {  # <side> <size> [profiler ...]
  local dir cmd side=$1 size=$2
  shift 2
  dir=$(folder "$side" "$size" export)
  program_command "$side"
  rm -f "$dir/bin/sa2.txt" "$dir/bin/sa.txt"
  profiled=$(($# > 0))
  time_to_line "$dir/bin" "$@" "${cmd[@]}"
  profiled=0
  [[ $line == *"SQL Error: Can't connect to server on '127.0.0.1'"* ]] ||
    fail "$side export of $size records: unexpected failure: $line"
  [[ -f $dir/bin/sa2.txt && -f $dir/bin/sa.txt ]] ||
    fail "$side export of $size records wrote no sa2.txt or sa.txt"
}

# What Wine itself takes to start a program and show its first window (wine_window_start.cpp),
# in the same prefix with the same regional settings: a part of every Windows run here that no
# code of the program's pays.
time_wine_start() {
  time_to_line "$work" env LC_ALL="$locale_name" "$wine" wine_window_start.exe
}

# Waits (up to two minutes) until the server has written its dirty pages and purged what
# earlier runs left, so that no run pays for the one before it.
server_at_rest() {
  local i state
  "${client[@]}" -e "SET GLOBAL innodb_max_dirty_pages_pct=0"
  for ((i = 0; i < 1200; i++)); do
    state=$("${client[@]}" -N -e "SELECT
      (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS
        WHERE VARIABLE_NAME = 'INNODB_BUFFER_POOL_PAGES_DIRTY') +
      (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS
        WHERE VARIABLE_NAME = 'INNODB_HISTORY_LIST_LENGTH')")
    [[ $state == 0 ]] && break
    sleep 0.1
  done
  "${client[@]}" -e "SET GLOBAL innodb_max_dirty_pages_pct=$dirty_pages_pct; TRUNCATE mysql.slow_log"
}

# The server's time for the statements of the last script (the session that sent "commit").
server_seconds() {
  "${client[@]}" -N -e "SELECT IFNULL(SUM(TIME_TO_SEC(query_time)), 0) FROM mysql.slow_log
    WHERE thread_id = (SELECT thread_id FROM mysql.slow_log WHERE sql_text = 'commit'
      ORDER BY start_time DESC LIMIT 1)"
}

# complete: the whole process; sets result (wall), logged (up to proto.txt), ended (after it)
# and server (the server's time for the script's statements).
time_complete() {  # <side> <size>
  local dir log before=0 start end status=0 cmd
  dir=$(folder "$1" "$2" complete)
  program_command "$1"
  log=$dir/bin/proto.txt
  [[ -f $log ]] && before=$(wc -l <"$log")
  "${client[@]}" velbor -e 'TRUNCATE pohledavky; TRUNCATE pohledavky2'
  server_at_rest
  now start
  (cd "$dir/bin" && exec timeout --kill-after=10 "$run_timeout" "${cmd[@]}") \
    >"$work/out.txt" 2>&1 || status=$?
  now end
  ((status == 0)) || { cat "$work/out.txt" >&2; fail "$1 complete run of $2 records ended with $status"; }
  check_run_log_block "$log" "$before" || fail "$1 complete run of $2 records left no whole run log block"
  (($(rows pohledavky) == run_in + run_out)) || fail "$1: pohledavky does not hold the $((run_in + run_out)) records read"
  result=$(elapsed "$start" "$end")
  logged=$(elapsed "$start" "$(stat -c '%.6Y' "$log")")
  ended=$(elapsed "$(stat -c '%.6Y' "$log")" "$end")
  server=$(server_seconds)
}

# The two programs wrote the same invoice lines and load script from the same tables.
same_results() {  # <size>
  local linux windows file
  linux=$(folder linux "$1" complete)/bin
  windows=$(folder windows "$1" complete)/bin
  for file in sa2.txt sa.txt; do
    cmp -s "$linux/$file" "$windows/$file" || fail "$file of the two programs differs ($1 records per table)"
  done
}

declare -A walls=() loggeds=() endeds=() servers=()
wine_starts=""
load() { cut -d' ' -f1 /proc/loadavg; }
loads=()
echo "$(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ), locale $locale_name, Wine $("$wine" --version)," \
  "Managed=$managed, MariaDB $("${client[@]}" -N -e 'SELECT VERSION()')"
time_wine_start
for side in "${sides[@]}"; do
  time_export "$side" "$small"
  time_complete "$side" "$small"
done
for ((round = 1; round <= repeat; round++)); do
  order=("${sides[@]}")
  if ((round % 2 == 0)); then
    order=()
    for ((i = ${#sides[@]} - 1; i >= 0; i--)); do order+=("${sides[i]}"); done
  fi
  loads+=("$(load)")
  time_wine_start
  wine_starts+=" $result"
  printf 'round %d  Wine start of a window program     %8.3f s\n' "$round" "$result" >&2
  for size in "$small" "$large"; do
    for scenario in export complete; do
      for side in "${order[@]}"; do
        key="$scenario $size $side"
        if [[ $scenario == export ]]; then
          time_export "$side" "$size"
        else
          time_complete "$side" "$size"
          loggeds[$key]+=" $logged"
          endeds[$key]+=" $ended"
          servers[$key]+=" $server"
        fi
        walls[$key]+=" $result"
        printf 'round %d  %-8s %7d x 2  %-8s %8.3f s\n' "$round" "$scenario" "$size" "$side" "$result" >&2
      done
      [[ $scenario == complete ]] && same_results "$size"
    done
  done
done
loads+=("$(load)")

# --- tables ----------------------------------------------------------------------------------
# The rounds' own ratios Windows / Linux; their median is the steadier figure where the load
# changes from round to round.
round_ratio() {  # <key prefix> <side>
  local -a a b r=()
  # shellcheck disable=SC2206
  a=(${walls["$1 $2"]}) b=(${walls["$1 linux"]})
  for ((i = 0; i < ${#a[@]}; i++)); do
    r+=("$(awk -v x="${a[i]}" -v y="${b[i]}" 'BEGIN { printf "%.3f", x / y }')")
  done
  median "${r[@]}"
}
echo
echo "Median of $repeat rounds, seconds; load average ${loads[*]}"
echo
printf '| work | records | Linux s | Windows s | Windows / Linux | median of the rounds'"'"' ratios | Windows - Linux s |'
[[ -n $baseline ]] && printf ' before s | before / Linux |'
echo
printf '|---|---:|---:|---:|---:|---:|---:|'
[[ -n $baseline ]] && printf -- '---:|---:|'
echo
for scenario in export complete; do
  for size in "$small" "$large"; do
    # shellcheck disable=SC2086
    l=$(median ${walls["$scenario $size linux"]})
    # shellcheck disable=SC2086
    w=$(median ${walls["$scenario $size windows"]})
    awk -v s="$scenario" -v n="$size" -v l="$l" -v w="$w" -v r="$(round_ratio "$scenario $size" windows)" \
      'BEGIN { printf "| %s | 2 x %d | %.3f | %.3f | %.2f | %.2f | %+.3f |", s, n, l, w, w / l, r, w - l }'
    if [[ -n $baseline ]]; then
      # shellcheck disable=SC2086
      before_s=$(median ${walls["$scenario $size before"]})
      awk -v l="$l" -v b="$before_s" 'BEGIN { printf " %.3f | %.2f |", b, b / l }'
    fi
    echo
  done
done
# shellcheck disable=SC2086
wine_start=$(median $wine_starts)
# shellcheck disable=SC2086
awk -v s="$wine_start" -v n="$large" -v l="$(median ${walls["export $large linux"]})" \
  -v w="$(median ${walls["export $large windows"]})" 'BEGIN {
    printf "\nWine'"'"'s own start of a program that shows a window (wine_window_start.exe), median: %.3f s.\n", s
    printf "The Windows export of 2 x %d less it: %.3f s, %.2fx the Linux export.\n", n, w - s, (w - s) / l }'
# What the records themselves cost: the export of the large tables less that of the small ones.
# shellcheck disable=SC2086
awk -v n="$((2 * (large - small)))" \
  -v l="$(median ${walls["export $large linux"]})" -v ls="$(median ${walls["export $small linux"]})" \
  -v w="$(median ${walls["export $large windows"]})" -v ws="$(median ${walls["export $small windows"]})" \
  'BEGIN { printf "Per record (the large export less the small one, %d records): Linux %.2f us, Windows %.2f us, %.2fx.\n",
    n, (l - ls) / n * 1e6, (w - ws) / n * 1e6, (w - ws) / (l - ls) }'
echo
echo "Complete runs, medians in seconds: the run up to the run log's writing and the process's"
echo "end after it; the server's time for the script's statements, and the run less it (client)"
echo
echo "| records | side | whole s | logged s | end s | server s | client s |"
echo "|---:|---|---:|---:|---:|---:|---:|"
client_share() {  # <key>: the medians of the rounds' wall time less the server's time
  local -a w v r=()
  # shellcheck disable=SC2206
  w=(${walls["$1"]}) v=(${servers["$1"]})
  for ((i = 0; i < ${#w[@]}; i++)); do r+=("$(awk -v a="${w[i]}" -v b="${v[i]}" 'BEGIN { print a - b }')"); done
  median "${r[@]}"
}
for size in "$small" "$large"; do
  for side in "${sides[@]}"; do
    key="complete $size $side"
    # shellcheck disable=SC2086
    awk -v n="$size" -v s="$side" -v w="$(median ${walls[$key]})" -v a="$(median ${loggeds[$key]})" \
      -v b="$(median ${endeds[$key]})" -v v="$(median ${servers[$key]})" -v c="$(client_share "$key")" \
      'BEGIN { printf "| 2 x %d | %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n", n, s, w, a, b, v, c }'
  done
done
echo
echo "Targets: export of 2 x $large at most 1.5x; complete run of 2 x $small within 0.8 s of Linux;" \
  "complete run of 2 x $large at most 1.05x."

# --- profile ---------------------------------------------------------------------------------
if [[ $profile == 1 ]]; then
  command -v perf >/dev/null || fail "PROFILE=1 needs perf (linux-perf)"
  # The prefix's wineserver: requests of Wine's processes are answered there, on its own cpu time.
  wineserver_pid=
  for pid in $(pgrep -x wineserver64 || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      wineserver_pid=$pid
    fi
  done
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
  for side in linux windows; do
    echo
    echo "Profile: export of 2 x $large records by the $side program (perf, 999 Hz)"
    [[ $side == windows && -n $wineserver_pid ]] && server_before=$(cpu_ticks "$wineserver_pid")
    time_export "$side" "$large" perf record -q -F 999 -o "$work/perf_$side.data" --
    if [[ $side == windows && -n $wineserver_pid ]]; then
      awk -v t=$(($(cpu_ticks "$wineserver_pid") - server_before)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "wineserver cpu during the run: %.2f s\n", t / hz }'
    fi
    # Samples by process and module; the Windows program's own code and the client library by
    # function, from the symbols of the unstripped builds (perf sees Windows code as anonymous).
    perf script -i "$work/perf_$side.data" -F comm,ip,sym,dso 2>/dev/null |
      python3 "$here/perf_shares.py" \
        "$windows_build/src/win32/zered.exe" "$windows_build/libmariadb/build/libmariadb/libmariadb.dll"
  done
fi
