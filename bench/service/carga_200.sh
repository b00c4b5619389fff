#!/bin/bash
# Load: 200 programs due in the same minute, each running a query into a dataset, a distinct
# and a filtered sum, on the real service and an embedded database. Reports how long after the
# due minute the first and the last program started (all must start within the minute), how
# many times each was recorded in the run history (once), and the service's resident memory
# before the minute and once the runs are over (target: back within 5%).
#
# One warm-up program runs a minute earlier, so that what the first run of any program loads
# once for the life of the process (the engine's and the interpreter's tables) is in the
# baseline; the memory at start-up is printed as well. Starts are claimed one after another,
# each in a transaction of its own, so the spread of the starts grows with the load.
#
#   bench/service/carga_200.sh <build folder> [programs, default 200] [rows, default 2000]
set -euo pipefail
BUILD=$(realpath "${1:?build folder}")
PROGRAMAS=${2:-200}
LINHAS=${3:-2000}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT

cp "$BUILD/quorvaneservice" "$WORK/"
DB="$WORK/carga.fdb"

# The due minute: far enough ahead for the start, the first reload and the warm-up minute.
agora=$(date +%s)
devido=$(((agora / 60 + 3) * 60))
aquecimento=$((devido - 60))
HORA=$(date -d "@$devido" +%-H)
MINUTO=$(date -d "@$devido" +%-M)
HORA_A=$(date -d "@$aquecimento" +%-H)
MINUTO_A=$(date -d "@$aquecimento" +%-M)

programa="var
  Q: TSQLQuery;
  Dados, Grupos: TClientDataSet;
  Total: Double;
begin
  Q := PrepararQuery;
  try
    Q.SQL.Text := ''SELECT ID, NOME, VALOR, DATA, GRUPO FROM LINHAS'';
    Dados := ExecutarConsultaCDS(Q);
    try
      Grupos := CDSDistinct(Dados, ''GRUPO'', '''');
      try
        Total := CDSSomarCampo(Dados, ''SUM(VALOR)'', ''GRUPO < 10'');
        WriteLn(''Grupos: '' + IntToStr(Grupos.RecordCount) + '', total: '' + FloatToStr(Total));
      finally
        Grupos.Free;
      end;
    finally
      Dados.Free;
    end;
  finally
    Q.Free;
  end;
end."
{
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$DB' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;"
  echo "INPUT '$SRC/sql/schema.sql';"
  echo "CREATE TABLE LINHAS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), DATA DATE, GRUPO INTEGER);"
  echo "COMMIT;"
  echo "SET TERM ^ ;"
  echo "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= $LINHAS) DO BEGIN"
  echo "  INSERT INTO LINHAS VALUES (:I, 'Linha ' || :I, :I * 1.25, DATEADD(:I DAY TO DATE '2024-01-01'), MOD(:I, 50));"
  echo "  I = I + 1; END END^"
  echo "SET TERM ; ^"
  for i in $(seq 0 "$PROGRAMAS"); do
    if ((i == 0)); then h=$HORA_A m=$MINUTO_A; else h=$HORA m=$MINUTO; fi
    echo "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES ($((i + 1)), 'C$i', 'Carga $i', '$programa', 1, 'A');"
    echo "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, HORA, MINUTO, STATUS) VALUES ($((i + 1)), $((i + 1)), 0, '$h', '$m', 'A');"
  done
  echo "COMMIT;"
} >"$WORK/create.sql"
isql-fb -q -b -i "$WORK/create.sql" >/dev/null

rss() { awk '/VmRSS/ {print $2}' "/proc/$PID/status"; }
contar() { grep -c "$1" "$WORK/stdout.txt" || true; }

"$WORK/quorvaneservice" -pathdb "$DB" -userdb SYSDBA -passdb masterkey -reloadtime 60 \
  >"$WORK/stdout.txt" &
PID=$!
sleep 10
RSS_INICIO=$(rss)

# The baseline: after the warm-up run, a few seconds before the due minute.
while (($(date +%s) < devido - 5)); do sleep 1; done
[ "$(contar 'Finalizado PA: C0 - ')" -ge 1 ] || echo "aviso: o aquecimento não terminou"
RSS_ANTES=$(rss)
PICO=$RSS_ANTES

# Until every program has finished (at most three minutes), sampling the peak.
limite=$((devido + 180))
while (($(contar 'Finalizado PA: C') < PROGRAMAS + 1)) && (($(date +%s) < limite)); do
  r=$(rss)
  ((r > PICO)) && PICO=$r
  sleep 0.5
done
FIM=$(date +%s)
# The executors' threads and connections are gone within a pass or two.
sleep 20
RSS_DEPOIS=$(rss)

kill -TERM "$PID"
wait "$PID" || true
PID=

MINUTO_DEVIDO=$(date -d "@$devido" '+%Y-%m-%d %H:%M:%S')
cat >"$WORK/hist.sql" <<EOF
SET HEADING OFF;
CONNECT '$DB' USER 'SYSDBA' PASSWORD 'masterkey';
SELECT COUNT(*), COUNT(DISTINCT FKPONTOENTRADA),
       MIN(DATEDIFF(MILLISECOND FROM TIMESTAMP '$MINUTO_DEVIDO' TO INICIO)),
       MAX(DATEDIFF(MILLISECOND FROM TIMESTAMP '$MINUTO_DEVIDO' TO INICIO)),
       MAX(DURACAO_MS),
       SUM(IIF(RESULTADO = 'SUCESSO', 1, 0))
  FROM QOR_SERVICO_EXECUCAO WHERE FKPONTOENTRADA > 1;
EOF
read -r REG DISTINTOS PRIMEIRO ULTIMO MAIOR SUCESSOS < <(isql-fb -q -i "$WORK/hist.sql" |
  awk 'NF { for (i = 1; i <= NF; ++i) $i = int($i); print }')

echo "programas devidos no mesmo minuto: $PROGRAMAS (consulta de $LINHAS linhas cada)"
echo "registros no histórico: $REG de $DISTINTOS programas distintos; sucessos: $SUCESSOS"
echo "início após o minuto devido: primeiro $PRIMEIRO ms, último $ULTIMO ms"
echo "maior duração de uma execução: $MAIOR ms; todas terminadas $((FIM - devido)) s após o minuto"
echo "memória residente: ao iniciar $RSS_INICIO kB, antes do minuto $RSS_ANTES kB, pico $PICO kB, depois $RSS_DEPOIS kB"
awk -v a="$RSS_ANTES" -v d="$RSS_DEPOIS" 'BEGIN { printf "variação: %+.1f%% (meta: dentro de 5%%)\n", (d - a) * 100 / a }'
ok=1
((REG == PROGRAMAS && DISTINTOS == PROGRAMAS && SUCESSOS == PROGRAMAS)) || ok=0
((ULTIMO < 60000)) || ok=0
awk -v a="$RSS_ANTES" -v d="$RSS_DEPOIS" 'BEGIN { exit !(d <= a * 1.05) }' || ok=0
((ok)) && echo "resultado: ok" || { echo "resultado: FALHOU"; tail -20 "$WORK/stdout.txt"; exit 1; }
