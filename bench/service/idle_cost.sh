#!/bin/bash
# Idle cost of the service: 50 tasks loaded, none due, the default 5-second pass and a
# reload every minute. Samples CPU time and resident memory of the process and prints the
# share of one core used and the memory at the start and the end.
#
#   bench/service/idle_cost.sh <build folder> [seconds, default 600]
set -euo pipefail
BUILD=$(realpath "${1:?build folder}")
SECONDS_TO_RUN=${2:-600}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT

cp "$BUILD/quorvaneservice" "$WORK/"
DB="$WORK/idle.fdb"
{
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$DB' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;"
  echo "INPUT '$SRC/sql/schema.sql';"
  for i in $(seq 1 50); do
    echo "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES ($i, '$i', 'Tarefa $i', 'begin end.', 1, 'A');"
    # Calendar rows for a month that never comes and periodic rows a day away: loaded, never due.
    if (( i % 2 )); then
      echo "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, MES, STATUS) VALUES ($i, $i, 0, '13', 'A');"
    else
      echo "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, HORA, MINUTO, STATUS) VALUES ($i, $i, 1, '23', '59', 'A');"
    fi
  done
  echo "COMMIT;"
} > "$WORK/create.sql"
isql-fb -q -b -i "$WORK/create.sql" >/dev/null

"$WORK/quorvaneservice" -pathdb "$DB" -userdb SYSDBA -passdb masterkey -reloadtime 1 \
  >"$WORK/stdout.txt" &
PID=$!
TICKS=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$PID/status"; }

sleep 15  # start-up and the first reload
grep -q "carregado 50 PA" "$WORK/stdout.txt" || { echo "tasks not loaded"; cat "$WORK/stdout.txt"; exit 1; }
CPU0=$(cpu); RSS0=$(rss); T0=$(date +%s.%N)
echo "seconds  rss_kb  cpu_percent_so_far"
STEP=60; (( SECONDS_TO_RUN < STEP )) && STEP=$SECONDS_TO_RUN
ELAPSED=0
while (( ELAPSED < SECONDS_TO_RUN )); do
  sleep "$STEP"; ELAPSED=$((ELAPSED + STEP))
  NOW=$(date +%s.%N)
  echo "$ELAPSED $(rss) $(awk -v c="$(cpu)" -v c0="$CPU0" -v t="$NOW" -v t0="$T0" -v hz="$TICKS" \
        'BEGIN {printf "%.3f", 100 * (c - c0) / hz / (t - t0)}')"
done
RSS1=$(rss)
kill -TERM "$PID"; wait "$PID" || true
echo "rss_start_kb=$RSS0 rss_end_kb=$RSS1 reloads=$(grep -c 'carregado 50 PA' "$WORK/stdout.txt")"
