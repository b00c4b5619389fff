#!/usr/bin/env bash
# Builds the Debian package of the service with CPack: the three programs, the systemd unit,
# the schema and the system user it runs as.
#   scripts/package.sh            -> build-pkg/quorvaneservice_<versão>_amd64.deb
# Install it with: apt install ./build-pkg/quorvaneservice_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
QV_BUILD_TARGETS="quorvaneservice quorvanectl quorvanescript" \
  scripts/setup.sh build-pkg -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=OFF
(cd build-pkg && cpack -G DEB)
ls -1 build-pkg/quorvaneservice_*.deb
