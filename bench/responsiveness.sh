#!/usr/bin/env bash
# How long the window goes without handling an event during a whole unattended run ("zered
# /A"), on the Linux program (Qt) and on the Windows program under Wine, and prints a table.
#
#   bench/responsiveness.sh [RECORDS_PER_TABLE [BUILD_FOLDER [WINDOWS_BUILD_FOLDER]]]
#
# RECORDS_PER_TABLE: records in fap.dbf and in fav.dbf alike (100000).
# BUILD_FOLDER: a Release build folder for the Linux side (build-bench10); WINDOWS_BUILD_FOLDER
# the Windows build (build-windows: scripts/build-windows and scripts/build-libmariadb-dll).
#
# Scenarios, each run REPEAT times (3) per program:
#   whole run    both tables read, sa2.txt and sa.txt written, the script sent to a private
#                MariaDB, the run log written, the window closed
#   unreachable  the same up to the connect, to an address whose connects get no answer
#                (tests/support/fault_server.py deaf): the connect waits for its bound of 20 s,
#                then the run fails; the Linux window (offscreen) closes without a box, the
#                Windows one shows its box, which the probe answers before closing the window
# How it is measured. Linux: bench/responsiveness_qt, the program's window in-process with a
# 10 ms timer; every handled timer event is an event. Windows: the real zered.exe, and
# bench/responsiveness_probe.exe beside it under Wine sending the window a message every 10 ms
# (SendMessageTimeout, as Windows judges "not responding"); every answer is an event. The time
# between two events is a gap; the table gives the longest and the 99th percentile, and how
# many exceeded 100 ms (the target: none). The load average is printed with each row: the
# figures are only as quiet as the machine.
# Environment: REPEAT (3); SKIP_WINDOWS=1 measures the Linux program only.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
records=${1:-100000}
build=${2:-$root/build-bench10}
windows_build=${3:-$root/build-windows}
repeat=${REPEAT:-3}
skip_windows=${SKIP_WINDOWS:-0}
wine=/usr/lib/wine/wine64

[[ $records =~ ^[0-9]+$ ]] || { echo "records per table must be a number: $records" >&2; exit 2; }
# The Windows program needs an X display under Wine.
if [[ $skip_windows != 1 && -z ${DISPLAY:-} ]]; then exec xvfb-run -a "$0" "$@"; fi
mkdir -p "$build"
build=$(cd "$build" && pwd)
[[ $skip_windows == 1 ]] || windows_build=$(cd "$windows_build" && pwd)  # Wine wants an absolute prefix

# --- build -----------------------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target responsiveness_qt -j 2 >/dev/null
work=$build/responsiveness
mkdir -p "$work"
if [[ $skip_windows != 1 ]]; then
  [[ -f $windows_build/src/win32/zered.exe && -f $windows_build/libmariadb/bin/libmariadb.dll ]] ||
    { echo "build the Windows program first: scripts/build-windows, scripts/build-libmariadb-dll" >&2; exit 2; }
  x86_64-w64-mingw32-g++ -std=c++20 -O2 -static "$here/responsiveness_probe.cpp" \
    -o "$work/responsiveness_probe.exe"
fi

# --- server, tables, program folders ---------------------------------------------------------
server=$work/server
deaf_pid=
cleanup() {
  stop_deaf
  sh "$root/tests/support/mariadb_server.sh" stop "$server"
  [[ $skip_windows == 1 ]] || WINEPREFIX=$windows_build/wine /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
sh "$root/tests/support/mariadb_server.sh" start "$server"
# shellcheck source=/dev/null
. <(sed 's/^/server_/' "$server/server.txt")
client=(mariadb --no-defaults --protocol=TCP -h "$server_host" -P "$server_port"
  -u "$server_admin_user" "-p$server_admin_password")
"${client[@]}" -e "CREATE DATABASE velbor CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci"
"${client[@]}" --default-character-set=utf8mb4 velbor <"$root/demo/schema.sql"

tables=$work/tables_$records
if [[ ! -f $tables/fap.dbf || ! -f $tables/fav.dbf ]]; then
  echo "generating $records records per table in $tables" >&2
  /usr/bin/python3 "$here/make_invoice_tables.py" "$tables" "$records" >&2
fi

# The unreachable address: a listener whose accept queue is full, so its SYNs get no answer.
# One for each measurement (it ends by itself after five minutes).
deaf_port=
start_deaf() {
  stop_deaf
  coproc DEAF { exec python3 "$root/tests/support/fault_server.py" deaf; }
  deaf_pid=$DEAF_PID
  read -r deaf_port <&"${DEAF[0]}"
}
stop_deaf() {
  if [[ -n $deaf_pid ]]; then
    kill "$deaf_pid" 2>/dev/null || true
    wait "$deaf_pid" 2>/dev/null || true
  fi
  deaf_pid=
}

# Lays out <folder>/bin with the connection settings (port $2) one folder up and the window
# settings naming the tables (as $3 writes them).
lay_out() {
  local folder=$1 port=$2 data=$3
  rm -rf "$folder"
  mkdir -p "$folder/bin"
  printf '[LogON]\r\nIP=%s\r\nUser=%s\r\nPassword=%s\r\nSQLport=%s\r\n' \
    "$server_host" "$server_admin_user" "$server_admin_password" "$port" >"$folder/velbor05.ini"
  printf '[TForm1]\r\nFormVersion=0\r\nLMDBrowseEdit1_Path=%s\r\n' "$data" >"$folder/bin/zered.INI"
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# --- measuring -------------------------------------------------------------------------------
load() { cut -d' ' -f1 /proc/loadavg; }
field() { sed -n "s/.*$1 \([^ ]*\).*/\1/p" <<<"$2"; }
rows=()

measure_linux() {  # <scenario> <port>
  local folder=$work/linux_$1 line
  lay_out "$folder" "$2" "$tables/"
  line=$(cd "$folder/bin" && QT_QPA_PLATFORM=offscreen LC_ALL=cs_CZ.UTF-8 \
    "$build/bench/responsiveness_qt" "$folder/bin" 2>>"$work/linux_$1.err")
  rows+=("Linux (Qt, offscreen)|$1|$line|$(load)")
}

measure_windows() {  # <scenario> <port>
  local folder=$work/windows_$1 line status=0
  lay_out "$folder" "$2" "$(windows_path "$tables")\\"
  cp "$windows_build/src/win32/zered.exe" "$windows_build/libmariadb/bin/libmariadb.dll" "$folder/bin/"
  export WINEPREFIX=$windows_build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=cs_CZ.UTF-8
  "$wine" "$folder/bin/zered.exe" /A 2>>"$work/windows_$1.err" &
  local program=$!
  line=$("$wine" "$work/responsiveness_probe.exe" 120 2>>"$work/windows_$1.gaps" | tr -d '\r')
  wait "$program" || status=$?
  rows+=("Windows (Wine)|$1|$line exit $status|$(load)")
}

# What each run wrote to standard error, and where its long gaps lay: *.err, *.gaps.
rm -f "$work"/*.err "$work"/*.gaps
for ((round = 1; round <= repeat; round++)); do
  "${client[@]}" velbor -e 'TRUNCATE pohledavky; TRUNCATE pohledavky2'
  measure_linux "whole run" "$server_port"
  start_deaf
  measure_linux "unreachable" "$deaf_port"
  if [[ $skip_windows != 1 ]]; then
    "${client[@]}" velbor -e 'TRUNCATE pohledavky; TRUNCATE pohledavky2'
    measure_windows "whole run" "$server_port"
    start_deaf
    measure_windows "unreachable" "$deaf_port"
  fi
  stop_deaf
done

# --- table -----------------------------------------------------------------------------------
echo
echo "$records records per table, $(nproc) cores, $(date -u +%Y-%m-%d)"
echo
echo "| program | scenario | run s | events | longest gap ms | 99th percentile ms | gaps > 100 ms | exit code | load average |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|"
for row in "${rows[@]}"; do
  IFS='|' read -r program scenario line load_average <<<"$row"
  echo "| $program | $scenario | $(field seconds "$line") | $(field events "$line") |" \
    "$(field longest_ms "$line") | $(field p99_ms "$line") | $(field over_100ms "$line") |" \
    "$(field exit "$line") | $load_average |"
done
