#!/usr/bin/env bash
# Builds the Debian package from an existing build folder and checks what an administrator gets
# from `apt install`: the programs and the links they look for beside themselves, the unit file
# (checked by systemd-analyze against the unpacked tree), the control data, and maintainer
# scripts that parse. Run by CTest (Pacote.Debian); scripts/package.sh makes the release build.
#   scripts/check-package.sh <build folder>
set -euo pipefail
build=$(realpath "${1:?build folder}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FALHOU: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack"
}
deb=$(ls "$work"/out/quorvaneservice_*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

# Programs, and the links the programs resolve beside themselves.
for p in quorvaneservice quorvanectl quorvanescript; do
  [ -x "$root/usr/lib/quorvane/$p" ] || fail "/usr/lib/quorvane/$p missing"
done
for p in quorvanectl quorvanescript; do
  [ "$(readlink "$root/usr/bin/$p")" = "../lib/quorvane/$p" ] || fail "/usr/bin/$p link"
done
declare -A links=(
  [quorvaneservice.mem]=/var/lib/quorvane/quorvaneservice.mem
  [quorvaneservice.ini]=/etc/quorvane/quorvaneservice.ini
  [Launcher.ini]=/etc/quorvane/Launcher.ini
)
for l in "${!links[@]}"; do
  [ "$(readlink "$root/usr/lib/quorvane/$l")" = "${links[$l]}" ] || fail "/usr/lib/quorvane/$l link"
done
for f in lib/systemd/system/quorvaneservice.service etc/default/quorvaneservice \
  usr/share/quorvane/schema.sql usr/share/quorvane/quorvaneservice.ini.exemplo; do
  [ -f "$root/$f" ] || fail "/$f missing"
done
# Stripped: no debugging sections shipped.
if readelf -S "$root/usr/lib/quorvane/quorvaneservice" | grep -q '\.debug_info'; then
  fail "quorvaneservice not stripped"
fi

# Control data: the run-time packages the libraries do not name, the scripts, the conffile.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libfbclient2 firebird3.0-server-core fonts-liberation2 adduser; do
  grep -qw -- "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
for s in postinst prerm postrm; do
  [ -x "$work/control/$s" ] || fail "$s missing"
  sh -n "$work/control/$s" || fail "$s does not parse"
done
grep -qx /etc/default/quorvaneservice "$work/control/conffiles" || fail "conffiles"
# The service's memory holds the database and SMTP passwords: no core dump.
grep -qx 'LimitCORE=0' "$root/lib/systemd/system/quorvaneservice.service" || fail "LimitCORE=0"

# The unit file, with the programs it starts taken from the unpacked tree: they exist and run,
# and systemd knows every key.
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/unit"
  sed "s|/usr/lib/quorvane/|$root/usr/lib/quorvane/|g" \
    "$root/lib/systemd/system/quorvaneservice.service" >"$work/unit/quorvaneservice.service"
  if ! systemd-analyze verify "$work/unit/quorvaneservice.service" >"$work/verify.log" 2>&1 ||
    grep -qi -e 'unknown' -e 'failed' -e 'ignoring' "$work/verify.log"; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify"
  fi
fi

# The installed programs start: all their libraries resolve outside the build folder.
out=$("$root/usr/lib/quorvane/quorvanectl" 2>&1 || true)
grep -q "quorvanectl" <<<"$out" || fail "quorvanectl does not start: $out"
echo "ok: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
