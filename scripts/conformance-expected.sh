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

cp "$root/scripts/fpc/ptbr.pas" "$work/ptbr.pas"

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
  input=/dev/null
  [ -f "${program%.pas}.in" ] && input=${program%.pas}.in
  (cd "$run" && TZ=America/Sao_Paulo LANG=C.UTF-8 timeout 30 "$bin" <"$input" >"$work/out") || rc=$?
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
