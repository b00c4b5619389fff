#!/usr/bin/env bash
# Measures how many ordinary console programs from public Pascal collections (kept under
# tests/public-programs/, each with a line naming its source and licence) compile with
# quorvanescript and print what Free Pascal prints for them, in Delphi mode with Unicode strings
# and the pt-BR format settings (the same oracle as the conformance suite).
#   scripts/public-programs.sh                  every program
#   scripts/public-programs.sh FILE.pas...      only these
#   QV_SCRIPT=path/to/quorvanescript            another build (default build/quorvanescript)
# For each program that differs it prints the first line that differs. A program reads its
# standard input from <name>.in beside it when there is one. Needs fp-compiler; not part of CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/tests/public-programs
qvscript=${QV_SCRIPT:-$root/build/quorvanescript}

command -v fpc >/dev/null || { echo "fpc não encontrado: apt-get install -y fp-compiler" >&2; exit 1; }
[ -x "$qvscript" ] || { echo "$qvscript não encontrado: ninja -C build quorvanescript" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units" "$work/bin"
cp "$root/scripts/fpc/ptbr.pas" "$work/ptbr.pas"

if (($#)); then
  programs=("$@")
else
  mapfile -t programs < <(find "$dir" -name '*.pas' | sort)
fi

total=0 compiled=0 same=0 oracle_failed=0
for program in "${programs[@]}"; do
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
  rel=${program#"$dir"/}
  input=/dev/null
  [ -f "${program%.pas}.in" ] && input=${program%.pas}.in

  cp "$program" "$work/bin/prog.pas"
  rm -f "$work/bin/prog"
  if ! fpc -Mdelphiunicode -Fcutf8 -Sa -Faptbr -Fu"$work" -FU"$work/units" -o"$work/bin/prog" \
      "$work/bin/prog.pas" >"$work/fpc.log" 2>&1; then
    echo "FPC NÃO COMPILA (fora da conta): $rel"
    grep -m1 -E 'Error|Fatal' "$work/fpc.log" | sed 's/^/    /'
    oracle_failed=$((oracle_failed + 1))
    continue
  fi
  total=$((total + 1))

  rm -rf "$work/run" && mkdir -p "$work/run"
  (cd "$work/run" && TZ=America/Sao_Paulo LANG=C.UTF-8 timeout 30 "$work/bin/prog" \
    <"$input" >"$work/expected" 2>/dev/null)
  if ! "$qvscript" check "$program" >"$work/check" 2>&1; then
    echo "NÃO COMPILA: $rel"
    head -n 2 "$work/check" | sed 's/^/    /'
    continue
  fi
  rm -rf "$work/run" && mkdir -p "$work/run"
  (cd "$work/run" && TZ=America/Sao_Paulo LANG=C.UTF-8 timeout 30 "$qvscript" run "$program" \
    <"$input" >"$work/actual" 2>"$work/stderr")

  compiled=$((compiled + 1))
  if cmp -s "$work/expected" "$work/actual"; then
    same=$((same + 1))
    echo "igual:       $rel"
    continue
  fi
  echo "DIFERE:      $rel"
  diff "$work/expected" "$work/actual" | head -n 4 | sed 's/^/    /'
  [ -s "$work/stderr" ] && head -n 2 "$work/stderr" | sed 's/^/    erro: /'
done

echo
echo "programas: $total (mais $oracle_failed que o Free Pascal não compila)"
echo "compilam aqui: $compiled"
echo "imprimem o mesmo: $same"
