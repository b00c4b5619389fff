#!/bin/bash
# Three instances of the service on one database served by a Firebird server on loopback, with
# programs due every minute, for ten minutes: one instance killed halfway, the server stopped
# for a minute. The test of the same name runs a two-minute version in CI; this is the long run,
# and prints the figures (runs per instance and per outcome, the longest delay of a start after
# its due minute). Fails when any due run happened twice or not at all.
#
#   bench/service/tres_instancias.sh <build folder> [minutes, default 10] [outage s, default 60]
set -euo pipefail
BUILD=$(realpath "${1:?build folder}")
QUORVANE_TESTE_MINUTOS=${2:-10} QUORVANE_TESTE_QUEDA_S=${3:-60} \
  exec "$BUILD/test_service" \
  --gtest_filter='VariasInstancias.EachDueRunOnceWhileAnInstanceDiesAndTheDatabaseGoesAway'
