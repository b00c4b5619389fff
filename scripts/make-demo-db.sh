#!/usr/bin/env bash
# Builds the demo database (default demo/quorvane.fdb): the ERP schema of sql/schema.sql,
# small ERP tables with a few rows (demo/erp_demo.sql), the autonomous programs of
# demo/programas/ and their schedule rows (demo/agenda.sql), and the report VENDAS_DIA with
# its scripts and stored layout (demo/relatorios/, demo/relatorios.sql). Programs find the
# demo folder as {DEMO} in their source. Uses isql's embedded engine,
# so no Firebird server is needed. Refuses to overwrite an existing file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/demo/quorvane.fdb}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
if [ -e "$out" ]; then
  echo "O arquivo $out já existe; apague-o para recriar o banco de demonstração." >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# key | code | description | status | source file
programs=(
  "1|001|Sinal de vida|A|001_sinal_de_vida.pas"
  "2|002|Remessa de cobrança|A|002_remessa_cobranca.pas"
  "3|003|Importação de preços|A|003_importa_precos.pas"
  "4|004|Resumo diário de vendas|A|004_resumo_vendas.pas"
  "5|005|Arquivamento de XML de NF-e|A|005_arquiva_xml.pas"
  "6|006|Programa desativado|I|001_sinal_de_vida.pas"
  "7|007|Painel de vendas|A|007_painel_vendas.pas"
  "8|008|Relatório de vendas por dia|A|008_relatorio_vendas.pas"
)

# A file's bytes as a SQL binary literal.
hex_literal() { printf "x'%s'" "$(od -An -v -tx1 "$1" | tr -d ' \n')"; }

{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$out' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;"
  echo "INPUT '$root/sql/schema.sql';"
  echo "INPUT '$root/demo/erp_demo.sql';"
  for p in "${programs[@]}"; do
    IFS='|' read -r pk cd ds st file <<<"$p"
    # The source goes in as one SQL string literal: quotes doubled.
    src=$(sed -e "s/'/''/g" -e "s|{DEMO}|$root/demo|g" "$root/demo/programas/$file")
    printf "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, CODIGO_FONTE, TPPONTOENTRADA, STATUS, CDEMPRESA, CDEMPRESA_FISICA) VALUES (%s, '%s', '%s', '%s', 1, '%s', 1, 1);\n" \
      "$pk" "$cd" "$ds" "$src" "$st"
  done
  echo "COMMIT;"
  echo "INPUT '$root/demo/agenda.sql';"
  # The report: its row with the stored layout, its main script (TIPO 0) and sub-report script.
  rel="$root/demo/relatorios"
  printf "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, REPORT, STATUS, CDEMPRESA, CDEMPRESA_FISICA) VALUES (1, 'VENDAS_DIA', 'Vendas por dia', %s, 'A', 1, 1);\n" \
    "$(hex_literal "$rel/vendas_dia.json")"
  n=0
  for script in "0|vendas_dia_principal.pas" "1|vendas_dia_vendedores.pas"; do
    IFS='|' read -r tipo file <<<"$script"
    n=$((n + 1))
    src=$(sed "s/'/''/g" "$rel/$file")
    printf "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) VALUES (%s, 1, '%s', %s);\n" \
      "$n" "$src" "$tipo"
  done
  echo "COMMIT;"
  echo "INPUT '$root/demo/relatorios.sql';"
} >"$work/build.sql"

if ! isql-fb -q -b -m -i "$work/build.sql" >"$work/out.txt" 2>&1; then
  cat "$work/out.txt" >&2
  rm -f "$out"
  exit 1
fi
echo "Banco de demonstração criado: $out"
