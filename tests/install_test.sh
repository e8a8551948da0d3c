#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and packs it as a .deb; both
# must hold the program, its man page and its documents, and lintian must
# find no error and no warning in the package.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -x "$tmp/prefix/bin/trelvan"
test -f "$tmp/prefix/share/man/man1/trelvan.1.gz"
test -f "$tmp/prefix/share/doc/trelvan/copyright"
test -f "$tmp/prefix/share/doc/trelvan/changelog.gz"
test -f "$tmp/prefix/share/doc/trelvan/NEWS.gz"
test -f "$tmp/prefix/share/doc/trelvan/README"
test -s "$tmp/prefix/share/doc/trelvan/examples/123.SET"
"$tmp/prefix/bin/trelvan" --version | grep -q '^trelvan '

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pack" >/dev/null
deb=$(ls "$tmp"/pack/*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q '/usr/bin/trelvan$' <<<"$contents"
grep -q '/usr/share/man/man1/trelvan.1.gz' <<<"$contents"
# Stripped: no symbol table left.
dpkg-deb -x "$deb" "$tmp/unpacked"
if file "$tmp/unpacked/usr/bin/trelvan" | grep -q 'not stripped'; then
  echo "install_test: the packaged program is not stripped" >&2
  exit 1
fi
findings=$(lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true)
if [ -n "$findings" ]; then
  echo "install_test: lintian: $findings" >&2
  exit 1
fi
