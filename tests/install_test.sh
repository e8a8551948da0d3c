#!/usr/bin/env bash
# Installs the build into a temporary prefix and packs it as a .deb; both
# must hold the program and its man page.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -x "$tmp/prefix/bin/trelvan"
test -f "$tmp/prefix/share/man/man1/trelvan.1"
"$tmp/prefix/bin/trelvan" --version | grep -q '^trelvan '

if command -v dpkg-deb >/dev/null; then
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pack" >/dev/null
  deb=$(ls "$tmp"/pack/*.deb)
  contents=$(dpkg-deb -c "$deb")
  grep -q '/usr/bin/trelvan$' <<<"$contents"
  grep -q '/usr/share/man/man1/trelvan.1' <<<"$contents"
else
  echo "dpkg-deb is missing: the .deb was not checked"
fi
