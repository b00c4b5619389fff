#!/usr/bin/env bash
# Writes the expected output (.out) of the conformance programs under tests/script/conformance
# by compiling each program with Free Pascal (Delphi mode with Unicode strings, as the Delphi
# versions the ERP's scripts come from) and running it under the pt-BR format settings.
#   scripts/conformance-expected.sh                 every program
#   scripts/conformance-expected.sh FILE.pas...     only these
# Needs the Debian package fp-compiler (not needed to build or test). Programs whose first line
# is "// expected output worked out by hand" are skipped: Free Pascal cannot run them (routines
# of the ERP) or prints what Delphi does not, and their .out is kept as written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/tests/script/conformance
hand_marker='// expected output worked out by hand'

command -v fpc >/dev/null || { echo "fpc não encontrado: apt-get install -y fp-compiler" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units" "$work/bin"

# Loaded before each program's own uses clause (-Fa), so the program text stays exactly what
# quorvanescript runs. It sets the pt-BR regional settings and gives the run-time library's
# messages the Portuguese texts the service's platform layer uses.
cat > "$work/ptbr.pas" <<'PAS'
unit ptbr;
{$mode delphiunicode}
interface
implementation
uses cwstring, SysUtils;

function Portuguese(Name, Value: AnsiString; Hash: LongInt; Arg: Pointer): AnsiString;
begin
  Name := LowerCase(Name);
  if Name = 'sysconst.sinvalidinteger' then Result := '''%s'' não é um valor inteiro válido'
  else if Name = 'sysconst.sinvalidfloat' then Result := '''%s'' não é um valor de ponto flutuante válido'
  else if Name = 'sysconst.sdivbyzero' then Result := 'Divisão por zero'
  else if Name = 'sysconst.szerodivide' then Result := 'Divisão de ponto flutuante por zero'
  else if Name = 'sysconst.sinvalidop' then Result := 'Operação de ponto flutuante inválida'
  else if Name = 'sysconst.soverflow' then Result := 'Estouro de ponto flutuante'
  else if Name = 'sysconst.sintoverflow' then Result := 'Estouro de inteiro'
  else if Name = 'sysconst.srangeerror' then Result := 'Erro de verificação de intervalo'
  else if Name = 'sysconst.sinvalidcast' then Result := 'Conversão de tipo inválida'
  else if Name = 'sysconst.sinvalidvarcast' then Result := 'Conversão de tipo de variant inválida'
  else Result := Value;
end;

var
  I: Integer;
const
  LongMonths: array[1..12] of string = ('janeiro', 'fevereiro', 'março', 'abril', 'maio',
    'junho', 'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro');
  ShortMonths: array[1..12] of string = ('jan', 'fev', 'mar', 'abr', 'mai', 'jun', 'jul',
    'ago', 'set', 'out', 'nov', 'dez');
  LongDays: array[1..7] of string = ('domingo', 'segunda-feira', 'terça-feira',
    'quarta-feira', 'quinta-feira', 'sexta-feira', 'sábado');
  ShortDays: array[1..7] of string = ('dom', 'seg', 'ter', 'qua', 'qui', 'sex', 'sáb');
initialization
  SetResourceStrings(@Portuguese, nil);
  with DefaultFormatSettings do
  begin
    DecimalSeparator := ',';
    ThousandSeparator := '.';
    DateSeparator := '/';
    TimeSeparator := ':';
    ListSeparator := ';';
    ShortDateFormat := 'dd/mm/yyyy';
    LongDateFormat := 'dddd, d'' de ''mmmm'' de ''yyyy';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    CurrencyString := 'R$';
    CurrencyFormat := 2;
    NegCurrFormat := 9;
    CurrencyDecimals := 2;
    TwoDigitYearCenturyWindow := 50;
    for I := 1 to 12 do
    begin
      LongMonthNames[I] := LongMonths[I];
      ShortMonthNames[I] := ShortMonths[I];
    end;
    for I := 1 to 7 do
    begin
      LongDayNames[I] := LongDays[I];
      ShortDayNames[I] := ShortDays[I];
    end;
  end;
end.
PAS

if (($#)); then
  programs=("$@")
else
  mapfile -t programs < <(find "$dir" -mindepth 2 -maxdepth 2 -name '*.pas' | sort)
fi

failed=0
for program in "${programs[@]}"; do
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
  expected=${program%.pas}.out
  rel=${program#"$root"/}
  if [ "$(head -n 1 "$program" | tr -d '\r')" = "$hand_marker" ]; then
    echo "à mão:      $rel"
    continue
  fi
  # compiled under a neutral name, so a program called like a unit (sysutils.pas) stays a program
  bin=$work/bin/prog
  rm -f "$bin"
  cp "$program" "$work/bin/prog.pas"
  if ! fpc -Mdelphiunicode -Fcutf8 -Sa -Faptbr -Fu"$work" -FU"$work/units" -o"$bin" \
      "$work/bin/prog.pas" >"$work/fpc.log" 2>&1; then
    echo "NÃO COMPILA: $rel" >&2
    grep -E 'Error|Fatal' "$work/fpc.log" >&2 || cat "$work/fpc.log" >&2
    failed=1
    continue
  fi
  run=$work/run
  rm -rf "$run"
  mkdir -p "$run"
  rc=0
  (cd "$run" && TZ=America/Sao_Paulo LANG=C.UTF-8 timeout 30 "$bin" </dev/null >"$work/out") || rc=$?
  if [ "$rc" != 0 ]; then
    echo "FALHOU ($rc): $rel" >&2
    cat "$work/out" >&2
    failed=1
    continue
  fi
  if [ -f "$expected" ] && cmp -s "$work/out" "$expected"; then
    echo "igual:      $rel"
  else
    cp "$work/out" "$expected"
    echo "escrito:    $rel"
  fi
done
exit "$failed"
