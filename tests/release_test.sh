#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release as scripts/release does and checks what a user
# downloads: each archive's listing, 8.3 names on DOS, the LSM's fields,
# CR LF where DOS and Windows want it, SHA256SUMS, the static program,
# lintian, and that git status stays as it was. With TRELVAN_RELEASE_TEST=1
# (CI sets it), a second release in another folder must be the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(trelvan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
top=trelvan-$version
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "release_test: FAILED: $what" >&2
    sed 's/^/  /' "$tmp/out" >&2
  fi
}
same() { diff <(printf '%s\n' "$2") <(printf '%s\n' "$1"); }
# Every line of a file ends in CR LF.
crlf() { [ -s "$1" ] && ! LC_ALL=C grep -q $'[^\r]$\|^$' "$1"; }

status_before=$(git status --porcelain)
scripts/release "$tmp/dist" 2>"$tmp/release.log" || { cat "$tmp/release.log" >&2; exit 1; }
dist=$tmp/dist

check "the files of a release" same "$(ls "$dist")" "SHA256SUMS
TRELVAN.ZIP
$top-linux-x86_64.tar.gz
$top-windows-x86_64.zip
$top.html
trelvan_${version}_amd64.deb"
check "sha256sum -c SHA256SUMS" bash -c "cd '$dist' && sha256sum -c --strict SHA256SUMS"

# Linux: one top folder, owner 0, the program static and stripped.
check "the Linux archive's listing" same \
  "$(tar -tzvf "$dist/$top-linux-x86_64.tar.gz" --numeric-owner | awk '{print $1, $2, $6}')" \
  "drwxr-xr-x 0/0 $top/
-rw-r--r-- 0/0 $top/LICENSE
-rw-r--r-- 0/0 $top/README
drwxr-xr-x 0/0 $top/sample/
-rw-r--r-- 0/0 $top/sample/123.SET
-rwxr-xr-x 0/0 $top/trelvan
-rw-r--r-- 0/0 $top/trelvan.1"
mkdir "$tmp/linux"
tar -xzf "$dist/$top-linux-x86_64.tar.gz" -C "$tmp/linux"
check "the Linux program is static" bash -c "file '$tmp/linux/$top/trelvan' | grep -q 'statically linked'"
check "the Linux program needs no shared library" \
  bash -c "! ldd '$tmp/linux/$top/trelvan' 2>&1 | grep -q '=>'"
check "the Linux program is stripped" bash -c "file '$tmp/linux/$top/trelvan' | grep -qv 'not stripped'"
check "the Linux program names its licence" bash -c \
  "'$tmp/linux/$top/trelvan' --version | grep -q '^License MIT'"
# A user's README: plain ASCII, at most 79 columns.
readable() {
  ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$1" && ! tr -d '\r' <"$1" | awk 'length > 79' | grep -q .
}
check "the Linux README is plain ASCII in 79 columns" readable "$tmp/linux/$top/README"
check "the Linux README names the files as they ship" bash -c \
  "grep -q 'trelvan_${version}_amd64.deb' '$tmp/linux/$top/README' && ! grep -q VERSION '$tmp/linux/$top/README'"
check "the sample is one the program converts" bash -c "cd '$tmp/linux/$top/sample' &&
  '$tmp/linux/$top/trelvan' --check | tail -1 | grep -q 'ready to convert'"

# Windows: the program and its texts in CR LF.
check "the Windows archive's listing" same "$(unzip -Z1 "$dist/$top-windows-x86_64.zip")" \
  "LICENSE.txt
README.txt
sample/123.SET
trelvan-format7.cmd
trelvan-format8.cmd
trelvan.exe"
mkdir "$tmp/win"
unzip -q "$dist/$top-windows-x86_64.zip" -d "$tmp/win"
check "README.txt is CR LF" crlf "$tmp/win/README.txt"
check "README.txt is plain ASCII in 79 columns" readable "$tmp/win/README.txt"
check "LICENSE.txt is CR LF" crlf "$tmp/win/LICENSE.txt"
check "trelvan.exe is a Windows program" bash -c "file '$tmp/win/trelvan.exe' | grep -q 'PE32+ executable'"
check "trelvan.exe's version resource names $version" bash -c \
  "wrestool -x --raw -t16 '$tmp/win/trelvan.exe' | strings -el | grep -qx '$version'"
for format in 7 8; do
  check "trelvan-format$format.cmd is CR LF" crlf "$tmp/win/trelvan-format$format.cmd"
  check "trelvan-format$format.cmd runs trelvan.exe --format $format" \
    grep -q "trelvan.exe\" --format $format" "$tmp/win/trelvan-format$format.cmd"
done

# DOS: a FreeDOS package, every name 8.3 in capitals.
dos_names=$(unzip -Z1 "$dist/TRELVAN.ZIP")
check "the DOS archive's listing" same "$dos_names" "APPINFO/TRELVAN.LSM
BIN/TRELVAN.EXE
DOC/TRELVAN/LICENSE.TXT
DOC/TRELVAN/SAMPLE/123.SET
DOC/TRELVAN/TRELVAN.TXT"
check "DOS names are 8.3 capitals" bash -c "printf '%s\n' '$dos_names' | tr / '\n' |
  grep -Ev '^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$' | { ! grep .; }"
mkdir "$tmp/dos"
unzip -q "$dist/TRELVAN.ZIP" -d "$tmp/dos"
lsm=$tmp/dos/APPINFO/TRELVAN.LSM
for field in Title Version Entered-date Description Keywords Author Maintained-by Copying-policy; do
  check "the LSM has $field" grep -q "^$field: *[^ ]" "$lsm"
done
check "the LSM is Begin3 ... End" bash -c "head -1 '$lsm' | grep -q '^Begin3' && tail -1 '$lsm' | grep -q '^End'"
check "the LSM's version" grep -q "^Version: *$version" "$lsm"
check "the LSM's copying policy" grep -q "^Copying-policy: *MIT" "$lsm"
for text in APPINFO/TRELVAN.LSM DOC/TRELVAN/TRELVAN.TXT DOC/TRELVAN/LICENSE.TXT; do
  check "$text is CR LF" crlf "$tmp/dos/$text"
done
manual=$tmp/dos/DOC/TRELVAN/TRELVAN.TXT
check "the DOS manual is plain ASCII" bash -c "! LC_ALL=C grep -q '[^[:print:][:space:]]' '$manual'"
check "the DOS manual fits 79 columns" bash -c "! tr -d '\r' <'$manual' | awk 'length > 79' | grep -q ."
check "the DOS manual names the version" grep -q "Version $version" "$manual"
check "the DOS manual names the page as it ships" grep -q "trelvan-$version.html" "$manual"
check "TRELVAN.EXE is at most 30 KB" test "$(stat -c %s "$tmp/dos/BIN/TRELVAN.EXE")" -le 30720

# The page and the package.
check "the page is one self-contained file" grep -q "default-src 'none'" "$dist/$top.html"
check "lintian finds no error or warning" bash -c "! lintian --fail-on error,warning \
  '$dist/trelvan_${version}_amd64.deb' 2>&1 | grep -v 'running with root privileges' | grep ."

check "git status is as it was" same "$(git status --porcelain)" "$status_before"

# DIR is the caller's and holds nothing else: a folder with other files is
# refused whole, before anything is built; an earlier release is replaced.
mkdir -p "$tmp/mine/keep"
echo mine >"$tmp/mine/notes.txt"
check "a folder of other files is refused" bash -c "! scripts/release '$tmp/mine' 2>'$tmp/mine.err' &&
  grep -q 'holds' '$tmp/mine.err'"
check "and all it held is there" same "$(cd "$tmp/mine" && find . | sort)" ".
./keep
./notes.txt"
check "a file for DIR is refused" bash -c "! scripts/release '$tmp/mine/notes.txt' 2>/dev/null"

if [ "${TRELVAN_RELEASE_TEST:-}" = 1 ]; then
  # The second release from another clone, folder and umask, in another
  # time zone and language, into a folder named from where it starts, over
  # an earlier release: the same bytes.
  git clone -q . "$tmp/clone"
  mkdir "$tmp/again"
  cp -p "$dist"/* "$tmp/again/"
  (cd "$tmp" && umask 0077 && TZ=Asia/Tokyo LANG=de_DE.UTF-8 LC_ALL= "$tmp/clone/scripts/release" again 2>/dev/null)
  for file in "$dist"/*; do
    check "$(basename "$file") is the same in a second release" cmp "$file" "$tmp/again/${file##*/}"
  done
  check "the second release holds the same files" same "$(ls "$tmp/again")" "$(ls "$dist")"
fi
echo "release_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
