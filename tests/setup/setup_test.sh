#!/usr/bin/env bash
# Runs tools/setup with stand-ins on PATH: dpkg-query reports the packages we choose missing, apt-get and sudo
# write down how they were called, id answers the user id we choose. Checks the exact install calls.
set -uo pipefail
setup="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
missing_pkg=libgtest-dev

cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
for m in ${FAKE_MISSING:-}; do
  if [ "$pkg" = "$m" ]; then echo "dpkg-query: no packages found matching $pkg" >&2; exit 1; fi
done
printf 'install ok installed'
STUB
cat >"$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$FAKE_LOG"
STUB
cat >"$bin/sudo" <<'STUB'
#!/usr/bin/env bash
if [ "${FAKE_NO_SUDO:-}" = 1 ]; then echo "sudo: not installed" >&2; exit 127; fi
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
STUB
cat >"$bin/id" <<'STUB'
#!/usr/bin/env bash
if [ "${1:-}" = -u ]; then echo "$FAKE_UID"; else echo "uid=$FAKE_UID"; fi
STUB
# A command that is there, for the list's "unless-command" lines.
printf '#!/bin/sh\n' >"$bin/carts-setup-present-tool"
chmod +x "$bin"/*

failures=0
# run NAME UID MISSING NO_SUDO EXPECTED-LOG [LIST]
run() {
  local name="$1" uid="$2" miss="$3" nosudo="$4" expected="$5" list=("${@:6}")
  local log="$work/$name.log" out="$work/$name.out"
  : >"$log"
  if ! PATH="$bin:$PATH" FAKE_UID="$uid" FAKE_MISSING="$miss" FAKE_NO_SUDO="$nosudo" FAKE_LOG="$log" \
      DEBIAN_FRONTEND= bash "$setup" "${list[@]}" >"$out" 2>&1; then
    echo "FAIL $name: setup exited non-zero"; cat "$out"; failures=$((failures + 1)); return
  fi
  if [ "$(cat "$log")" != "$expected" ]; then
    echo "FAIL $name: calls were"; cat "$log"; echo "expected"; echo "$expected"; cat "$out"
    failures=$((failures + 1)); return
  fi
  echo "ok $name"
}

nf='[DEBIAN_FRONTEND=noninteractive]'
install="install -y -qq --no-install-recommends $missing_pkg"
# Root, on a machine without sudo: apt-get runs itself.
run root-missing 0 "$missing_pkg" 1 "apt-get update -qq $nf
apt-get $install $nf"
# A user with sudo: both calls go through sudo, the environment reaches apt-get.
run user-missing 1000 "$missing_pkg" 0 "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get update -qq $nf
sudo env DEBIAN_FRONTEND=noninteractive apt-get $install
apt-get $install $nf"
# Everything present: nothing is installed, whoever runs it.
run root-present 0 "" 1 ""
run user-present 1000 "" 0 ""
# The browser version's stage needs these from the same list: each missing one is installed.
for p in emscripten nodejs chromium dpkg-dev tcl; do
  run "root-missing-$p" 0 "$p" 1 "apt-get update -qq $nf
apt-get install -y -qq --no-install-recommends $p $nf"
done
# npm counts only where no npm command is there (node's own builds bring one).
if command -v npm >/dev/null; then
  run npm-present 0 npm 1 ""
else
  run npm-missing 0 npm 1 "apt-get update -qq $nf
apt-get install -y -qq --no-install-recommends npm $nf"
fi
# The list's forms: comments, blank lines, and a package kept out by a command that is there.
printf '# a comment\n\nalpha\nbeta unless-command carts-setup-absent-tool\n  # indented comment\ngamma unless-command carts-setup-present-tool\n' \
  >"$work/list.txt"
run list-forms 0 "alpha beta gamma" 1 "apt-get update -qq $nf
apt-get install -y -qq --no-install-recommends alpha beta $nf" "$work/list.txt"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
