#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release as scripts/release does and checks what a user
# downloads: each archive's listing, 8.3 names on DOS, the LSM's fields,
# CR LF where DOS and Windows want it, SHA256SUMS, the static program,
# lintian, the news in every archive, every path a document names in its
# archive, the README's figures against the build, the documents' steps as
# written (tests/docs_test.sh), and that git status stays as it was. With TRELVAN_RELEASE_TEST=1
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
-rw-r--r-- 0/0 $top/NEWS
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
NEWS.txt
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
check "NEWS.txt is CR LF" crlf "$tmp/win/NEWS.txt"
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
DOC/TRELVAN/NEWS.TXT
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
for text in APPINFO/TRELVAN.LSM DOC/TRELVAN/TRELVAN.TXT DOC/TRELVAN/LICENSE.TXT DOC/TRELVAN/NEWS.TXT; do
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

# What changed, in every archive: the news names this version and the page.
mkdir "$tmp/deb"
dpkg-deb -x "$dist/trelvan_${version}_amd64.deb" "$tmp/deb"
gunzip -c "$tmp/deb/usr/share/doc/trelvan/NEWS.gz" >"$tmp/deb-news" || true
gunzip -c "$tmp/deb/usr/share/doc/trelvan/changelog.gz" >"$tmp/deb-changelog" || true
# The newest release the news tells of is this one, and it names the page.
news_of_this() {
  [ "$(tr -d '\r' <"$1" | grep -m1 '^trelvan [0-9]')" = "trelvan $version" ] &&
    grep -q "trelvan-$version.html" "$1"
}
for news in "$tmp/linux/$top/NEWS" "$tmp/win/NEWS.txt" "$tmp/dos/DOC/TRELVAN/NEWS.TXT" "$tmp/deb-news"; do
  check "${news#"$tmp"/} tells of this version and the page" news_of_this "$news"
  check "${news#"$tmp"/} is plain ASCII in 79 columns" readable "$news"
done
page_news() {
  grep -q "<summary>What is new in trelvan $version</summary>" "$1" && grep -q "<h3>trelvan $version</h3>" "$1"
}
check "the page tells what is new in this version" page_news "$dist/$top.html"
check "the package's changelog starts at this version" bash -c \
  "head -1 '$tmp/deb-changelog' | grep -q '^trelvan ($version)'"

# Every path a document names is in its archive, every file of the release
# it names is in the release, as they ship: no VERSION, no path of another
# archive's layout.
names() { { LC_ALL=C grep -oE "$2" "$1" || true; } | sed 's/[.]$//' | sort -u; }
# Each name from standard input is in the listing $1: a path, or a folder
# of one.
listed() {
  local name missing=0
  while IFS= read -r name; do
    grep -qxF -e "$name" -e "$name/" "$1" || grep -qF "${name%/}/" "$1" || {
      echo "names $name, which is not there"
      missing=1
    }
  done
  return $missing
}
ls "$dist" >"$tmp/release-files"
dpkg-deb -c "$dist/trelvan_${version}_amd64.deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/deb-files"
(cd "$tmp/linux/$top" && find . -mindepth 1 | sed 's|^\./||') >"$tmp/tar-files"
unzip -Z1 "$dist/$top-windows-x86_64.zip" >"$tmp/win-files"
printf '%s\n' "$dos_names" >"$tmp/dos-files"
gunzip -c "$tmp/deb/usr/share/man/man1/trelvan.1.gz" >"$tmp/deb-man"
release_names() {
  names "$1" '\b(trelvan[-_][A-Za-z0-9._-]*[.](html|deb|tar[.]gz|zip)|TRELVAN[.]ZIP)\b' |
    listed "$tmp/release-files"
}
package_paths() { names "$1" '/usr/[A-Za-z0-9_./-]*[A-Za-z0-9/]' | listed "$tmp/deb-files"; }
tarball_paths() {
  {
    names "$1" "\\b$top/[A-Za-z0-9_./-]*[A-Za-z0-9]" | sed "s|^$top/||"
    names "$1" '(^|[ (])(sample/[A-Za-z0-9_.]+|NEWS|LICENSE|README|trelvan[.]1)\b' | sed 's/^[ (]//'
  } | listed "$tmp/tar-files"
}
windows_paths() {
  {
    # A program is named without its .exe.
    names "$1" 'C:\\trelvan\\[A-Za-z0-9_.\\]+' | sed 's/^C:.trelvan.//; /[.]/!s/$/.exe/'
    names "$1" '\b(sample\\[A-Za-z0-9_.]+|[A-Za-z0-9_-]+[.](txt|cmd))\b'
  } | tr '\\' / | listed "$tmp/win-files"
}
dos_paths() { names "$1" '\b(BIN|DOC|APPINFO)\\[A-Z0-9_.\\]*[A-Z0-9]' | tr '\\' / | listed "$tmp/dos-files"; }
for doc in "$tmp/deb/usr/share/doc/trelvan/README" "$tmp/deb-man" "$tmp/linux/$top/README" \
  "$tmp/linux/$top/trelvan.1" "$tmp/win/README.txt" "$manual"; do
  check "${doc#"$tmp"/} names files of the release" release_names "$doc"
  check "${doc#"$tmp"/} keeps no archive's tag" bash -c "! grep -nE '^\[[a-z]+\]' '$doc'"
  check "${doc#"$tmp"/} names no path that the package lacks" package_paths "$doc"
done
for doc in "$tmp/linux/$top/README" "$tmp/linux/$top/trelvan.1"; do
  check "${doc#"$tmp"/} names paths of the tarball" tarball_paths "$doc"
done
# "man ./trelvan.1" in the tarball's folder, as its README says, and the
# package's page: each shown without a warning from the formatter.
manual_shows() { [ -z "$(cd "$(dirname "$1")" && MANWIDTH=80 man --warnings "./$(basename "$1")" 2>&1 >/dev/null)" ]; }
check "man ./trelvan.1 shows the tarball's manual" manual_shows "$tmp/linux/$top/trelvan.1"
check "the package's man page shows" manual_shows "$tmp/deb-man"
# The tarball's manual points into its own folder, not where the package
# puts things.
check "the tarball's trelvan.1 names no path of the package" bash -c "! grep -n /usr/ '$tmp/linux/$top/trelvan.1'"
check "README.txt names files of the Windows zip" windows_paths "$tmp/win/README.txt"
check "TRELVAN.TXT names files of the DOS package" dos_paths "$manual"

# The README's figures against the build: the page's size, to a quarter,
# and TRELVAN.EXE's limit.
page_kb=$(sed -n 's/.*\*\*one file\*\* of about \([0-9]*\) KB.*/\1/p' README.md)
page_size=$(stat -c %s "$dist/$top.html")
about() { [ -n "$1" ] && [ $(($1 * 1024 * 4)) -ge $(($2 * 3)) ] && [ $(($1 * 1024 * 4)) -le $(($2 * 5)) ]; }
check "README.md's page of 'about ${page_kb:-?} KB' is $page_size bytes" about "$page_kb" "$page_size"
dos_kb=$(sed -n 's/.* is under \([0-9]*\) KB\..*/\1/p' README.md | head -1)
dos_size=$(stat -c %s "$tmp/dos/BIN/TRELVAN.EXE")
under() { [ -n "$1" ] && [ "$2" -lt $(($1 * 1024)) ]; }
check "README.md's TRELVAN.EXE 'under ${dos_kb:-?} KB' is $dos_size bytes" under "$dos_kb" "$dos_size"

# The documents' steps, as written, on their systems.
check "the documents' steps work as written" tests/docs_test.sh "$dist"
grep 'skipped' "$tmp/out" >&2 || true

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
