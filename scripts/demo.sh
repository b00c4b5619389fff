#!/usr/bin/env bash
# Sets up and builds the project, creates the demo database demo/quorvane.fdb when it is
# missing, starts the demo's mail server (a local SMTP server on 127.0.0.1:2525 that keeps every
# message in demo/emails/ as a .eml file) and starts the service on the database (Ctrl+C stops
# both).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh build
[ -f demo/quorvane.fdb ] || scripts/make-demo-db.sh demo/quorvane.fdb

mkdir -p demo/emails
/usr/bin/python3 scripts/smtp_sink.py --dir demo/emails --port 2525 --eml-only >demo/emails/.porta &
sink=$!
trap 'kill "$sink" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q PORT demo/emails/.porta 2>/dev/null && break
  kill -0 "$sink" 2>/dev/null || { echo "O servidor de e-mail da demonstração não iniciou." >&2; exit 1; }
  sleep 0.1
done
echo "Servidor de e-mail da demonstração em 127.0.0.1:2525; as mensagens ficam em demo/emails/"

build/quorvaneservice -pathdb "$root/demo/quorvane.fdb" -userdb SYSDBA -passdb masterkey \
  -reloadtime 1 -logfile quorvaneservice.log
