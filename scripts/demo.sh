#!/usr/bin/env bash
# Sets up and builds the project, creates the demo database demo/quorvane.fdb when it is
# missing, and starts the service on it (Ctrl+C stops it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh build
if [ -x scripts/make-demo-db.sh ]; then
  [ -f demo/quorvane.fdb ] || scripts/make-demo-db.sh demo/quorvane.fdb
  exec build/quorvaneservice -pathdb "$root/demo/quorvane.fdb" -userdb SYSDBA -passdb masterkey \
    -reloadtime 1 -logfile quorvaneservice.log
fi
echo "O banco de demonstração ainda não existe neste projeto; iniciando o serviço sem banco."
exec build/quorvaneservice -pathdb "$root/demo/quorvane.fdb" -userdb SYSDBA -passdb masterkey -reloadtime 1
