#!/usr/bin/env bash
# A test certificate authority and a server certificate it signed, for the local SMTP server:
#   make_test_certs.sh DIR  ->  DIR/ca.pem, DIR/server.pem, DIR/server.key
# The server certificate names localhost and 127.0.0.1. Elliptic-curve keys: made in
# milliseconds.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
cat >server.ext <<'X'
subjectAltName = DNS:localhost, IP:127.0.0.1
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
X
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=Quorvane Teste CA" -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
