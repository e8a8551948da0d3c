#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Follows the steps of each archive's own document, as written, on the
# system the document is written for:
#
#   tests/docs_test.sh DIST [linux] [windows] [dos]    (all three by default)
#
# DIST is a release (scripts/release). The commands come from the shipped
# documents themselves, by one rule: a command is a line indented by two
# spaces that starts with a prompt, "$ " for a Linux shell, or a drive,
# a path and "> " for a Windows Command Prompt or DOS ("C:\> ", "C:\TRY> ");
# a run of three spaces ends it, and what follows describes it. The lines
# under "[autoexec]" are DOSBox's configuration.
#
#   linux    README.md's lines for a release on Linux, then the Linux
#            README's installing and using lines, as two new users
#            of a bare Debian 12 made with mmdebstrap (needs root): one
#            with sudo installs the package, one installs the tarball into
#            ~/.local/bin; then both log in again
#   windows  the Windows README's lines in Wine's Command Prompt, with the
#            zip unzipped into C:\trelvan
#   dos      TRELVAN.TXT's DOSBox steps: unzip on the host, the [autoexec]
#            lines in DOSBox's own configuration, and the prompt's lines
#            typed by xdotool into DOSBox's window under Xvfb; once more
#            with every line typed
#
# Keys for the dialogue (where a document says to choose a format) are what
# a user would type: Enter at the checklist, then 1. A screenshot of DOSBox
# goes into TRELVAN_SCREENSHOTS when it is set.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 DIST [linux] [windows] [dos]" >&2; exit 2; }
dist=$(realpath -- "$1")
shift
parts=("$@")
((${#parts[@]})) || parts=(linux windows dos)
version=$(sed -n 's/^project(trelvan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
top=trelvan-$version
tmp=$(mktemp -d)
cleanup() {
  # What a part started, it ends.
  local pid
  for pid in $(cat "$tmp"/*.pid 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
failed=0
fail() {
  echo "docs_test: FAILED: $*" >&2
  failed=1
}

# The commands of SECTION (a heading in capitals) in a document read from
# standard input: PROMPT is "linux" or "dos". Each is printed on a line of
# its own; a DOS command as "DIRECTORY<TAB>COMMAND", with the prompt's
# directory.
commands() {
  local section=$1 prompt=$2
  tr -d '\r' | awk -v section="$section" -v prompt="$prompt" '
    /^[A-Z][A-Z0-9 .,:-]*$/ { inside = ($0 == section); next }
    !inside { next }
    prompt == "linux" && /^  \$ / {
      line = substr($0, 5); sub(/   .*/, "", line); print line
    }
    prompt == "dos" && /^  [A-Z]:\\[^ >]*> / {
      line = substr($0, 3); at = index(line, "> ")
      command = substr(line, at + 2); sub(/   .*/, "", command)
      print substr(line, 1, at - 1) "\t" command
    }'
}
# The same for a section of README.md ("## Releases"), whose commands are
# indented by four spaces, with the release's version for VERSION.
markdown_commands() {
  awk -v section="$1" '
    /^## / { inside = ($0 == section); next }
    inside && /^    \$ / { line = substr($0, 7); sub(/   .*/, "", line); print line }' README.md |
    sed "s/VERSION/$version/g"
}
# The lines of the [autoexec] block in SECTION of a document on standard
# input, without the block's heading.
autoexec() {
  tr -d '\r' | awk -v section="$1" '
    /^[A-Z][A-Z0-9 .,:-]*$/ { inside = ($0 == section); next }
    inside && $0 == "  [autoexec]" { block = 1; next }
    block && /^  [^ ]/ { print substr($0, 3); next }
    block { exit }'
}
# Fails unless the output of a `trelvan --check` in FILE ends in VERDICT.
verdict() {
  # The verdict is the report's last line, wrapped at 79 columns.
  awk '/^[^ ]/ { v = $0; next } { v = v $0 } END { print v }' "$1" | tr -s " " |
    grep -q "$2" || fail "$3: --check says: $(tail -2 "$1")"
}

# Writes a shell script that runs each command of standard input in turn,
# as a user types them into one shell, and stops at the first that fails;
# the dialogue (trelvan without an option that acts) gets the keys.
steps_script() {
  echo 'set -u'
  echo "run() { printf '\$ %s\\n' \"\$1\"; if [ \$# -gt 1 ]; then eval \"\$1\" <\"\$2\"; else eval \"\$1\" </dev/null; fi ||
  { echo \"docs_test: fails as written: \$1\" >&2; exit 1; }; }"
  local line
  while IFS= read -r line; do
    if [[ $line =~ ^trelvan( -C [^ ]+)?$ ]]; then
      printf 'run %q ~/keys\n' "$line"
    else
      printf 'run %q\n' "$line"
    fi
  done
}

linux_part() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "docs_test: linux: skipped: a chroot needs root"
    return
  fi
  local root=$tmp/debian sources=() file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
  done
  # A bare Debian 12 with sudo, from the system's own package sources.
  mmdebstrap --quiet --variant=minbase --include=sudo --mode=root bookworm "$root" "${sources[@]}" \
    >"$tmp/mmdebstrap.log" 2>&1 || { cat "$tmp/mmdebstrap.log" >&2; fail "mmdebstrap"; return; }
  # The package's README as it is installed, the tarball's as it ships.
  mkdir "$tmp/deb"
  dpkg-deb -x "$dist/trelvan_${version}_amd64.deb" "$tmp/deb"
  tar -xzf "$dist/$top-linux-x86_64.tar.gz" -O "$top/README" >"$tmp/tar-readme"
  local user readme way home
  for way in deb tar; do
    user=new$way
    home=$root/home/$user
    chroot "$root" useradd --create-home --shell /bin/bash "$user"
    readme=$tmp/$way-readme
    [ "$way" = deb ] && cp "$tmp/deb/usr/share/doc/trelvan/README" "$readme"
    # What the user downloaded, and LOTUS 123 installed in DOSBox's C:\123.
    mkdir -p "$home/dos/123"
    tar -xzf "$dist/$top-linux-x86_64.tar.gz" -O "$top/sample/123.SET" >"$home/dos/123/123.SET"
    printf '\r1' >"$home/keys"
    if [ "$way" = deb ]; then
      echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
      cp "$dist/trelvan_${version}_amd64.deb" "$dist/SHA256SUMS" "$home/"
      # Installing it is the lines that name the package: README.md's, then
      # the README's.
      { markdown_commands "## Releases"; commands "INSTALLING IT" linux <"$readme"; } |
        { grep -F '.deb' || true; } >"$tmp/$way-commands"
    else
      cp "$dist/$top-linux-x86_64.tar.gz" "$dist/SHA256SUMS" "$home/"
      { markdown_commands "## Releases"; commands "INSTALLING IT" linux <"$readme"; } |
        { grep -vF '.deb' || true; } >"$tmp/$way-commands"
    fi
    [ -s "$tmp/$way-commands" ] || fail "no lines that install the $way in README.md and the README"
    commands "USING IT" linux <"$readme" >>"$tmp/$way-commands"
    steps_script <"$tmp/$way-commands" >"$home/steps.sh"
    chroot "$root" chown -R "$user:$user" "/home/$user"
    # A login shell, as the user opens a terminal after downloading.
    if ! chroot "$root" runuser -l "$user" -c 'bash steps.sh' >"$tmp/$way.out" 2>&1; then
      sed 's/^/  /' "$tmp/$way.out" >&2
      fail "the Linux README's lines, installing from the ${way}"
      continue
    fi
    [ -z "${TRELVAN_DOCS_VERBOSE:-}" ] || cat "$tmp/$way.out"
    chroot "$root" runuser -l "$user" -c 'trelvan -C ~/dos/123 --check' >"$tmp/$way.check" 2>&1 || true
    verdict "$tmp/$way.check" 'converted to format 1' "~/dos/123 after the README's lines ($way)"
    verdict "$tmp/$way.out" 'ready to convert' "the sample in ~/try ($way)"
    # At the next login the program is on the PATH without the export.
    chroot "$root" runuser -l "$user" -c 'command -v trelvan' >"$tmp/$way.path" 2>&1 ||
      fail "after a new login, trelvan is not on the PATH ($way): $(cat "$tmp/$way.path")"
  done
  # "sudo apt remove trelvan" takes it away again, answered as apt asks.
  if grep -q '"sudo apt remove trelvan"' "$tmp/deb-readme"; then
    chroot "$root" runuser -l newdeb -c 'echo y | sudo apt remove trelvan' >"$tmp/remove.out" 2>&1 ||
      fail "sudo apt remove trelvan: $(cat "$tmp/remove.out")"
    [ ! -e "$root/usr/bin/trelvan" ] || fail "sudo apt remove trelvan left /usr/bin/trelvan"
  fi
  echo "docs_test: linux: done"
}

windows_part() {
  local prefix=$tmp/wine
  export WINEPREFIX=$prefix WINEDEBUG=-all
  wineboot --init >/dev/null 2>&1 || true
  local c=$prefix/drive_c
  # Unzipped into C:\trelvan; LOTUS 123 installed in DOSBox's C:\123,
  # whose drive is the folder C:\dos of Windows.
  unzip -q "$dist/$top-windows-x86_64.zip" -d "$c/trelvan"
  mkdir -p "$c/dos/123"
  cp "$c/trelvan/sample/123.SET" "$c/dos/123/"
  printf '\r1' >"$tmp/keys"
  local readme=$c/trelvan/README.txt section joined directory command
  : >"$tmp/win.out"
  for section in "USING IT"; do
    joined=
    while IFS=$'\t' read -r directory command; do
      joined+="${joined:+ && }$command"
    done < <(commands "$section" dos <"$readme")
    [ -n "$joined" ] || { fail "no commands in README.txt's $section"; continue; }
    # A Command Prompt that starts in C:\, as the lines' prompts show.
    if ! (cd "$c" && wine cmd /c "cd /d C:\\ && $joined" <"$tmp/keys") >"$tmp/win.out" 2>&1; then
      sed 's/^/  /' "$tmp/win.out" >&2
      fail "README.txt's $section lines under Wine"
    fi
  done
  wine "$c/trelvan/trelvan.exe" -C 'C:\dos\123' --check >"$tmp/win.check" 2>&1 || true
  verdict "$tmp/win.check" 'converted to format 1' 'C:\dos\123 after README.txt'"'"'s lines'
  tr -d '\r' <"$tmp/win.out" >"$tmp/win.lf"
  verdict "$tmp/win.lf" 'ready to convert' 'the sample in C:\try'
  [ -z "${TRELVAN_DOCS_VERBOSE:-}" ] || cat "$tmp/win.lf" "$tmp/win.check"
  wineserver --kill >/dev/null 2>&1 || true
  unset WINEPREFIX
  echo "docs_test: windows: done"
}

# Types TEXT on DISPLAY, then Enter, key by key as a person does (DOSBox
# reads the keyboard's scan codes, so each character is its key on the US
# layout, with Shift where it needs it).
type_line() {
  local display=$1 text=$2 keys=() i char
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    case $char in
      [a-z0-9]) keys+=("$char") ;;
      [A-Z]) keys+=("shift+${char,}") ;;
      ' ') keys+=(space) ;;
      '\') keys+=(backslash) ;;
      /) keys+=(slash) ;;
      .) keys+=(period) ;;
      ,) keys+=(comma) ;;
      \;) keys+=(semicolon) ;;
      :) keys+=(shift+semicolon) ;;
      =) keys+=(equal) ;;
      -) keys+=(minus) ;;
      _) keys+=(shift+minus) ;;
      %) keys+=(shift+5) ;;
      '~') keys+=(shift+grave) ;;
      '>') keys+=(shift+period) ;;
      *) fail "no key for '$char' in: $text"; return ;;
    esac
  done
  DISPLAY=$display xdotool key --delay 40 "${keys[@]}" Return
  sleep 1
}

# One DOSBox session for a user whose home is HOME: the configuration
# DOSBox made, with the manual's [autoexec] lines added unless TYPED is
# "typed", in which case they are typed at the Z:\> prompt.
dosbox_session() {
  local home=$1 typed=$2 shot=$3
  local manual=$home/dos/DOC/TRELVAN/TRELVAN.TXT config display window
  config=$(cd "$home" && HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -printconf 2>/dev/null)
  [ -f "$config" ] || { fail "dosbox -printconf named no file: $config"; return; }
  if [ "$typed" != typed ]; then
    { echo "[autoexec]"; autoexec "IN DOSBOX" <"$manual"; } >>"$config"
  fi
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" \
    >"$tmp/xvfb.log" 2>&1 &
  echo $! >"$tmp/xvfb.pid"
  for _ in $(seq 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.2; done
  display=:$(head -1 "$tmp/display")
  (cd "$home" && HOME=$home DISPLAY=$display SDL_AUDIODRIVER=dummy exec timeout 300 dosbox \
    >"$tmp/dosbox.log" 2>&1) &
  echo $! >"$tmp/dosbox.pid"
  window=
  for _ in $(seq 150); do
    window=$(DISPLAY=$display xdotool search --class dosbox 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { fail "no DOSBox window: $(cat "$tmp/dosbox.log")"; return; }
  # No window manager: the keyboard goes where the pointer is.
  DISPLAY=$display xdotool mousemove --window "$window" 100 100
  sleep 3
  local line directory command
  if [ "$typed" = typed ]; then
    while IFS= read -r line; do type_line "$display" "$line"; done \
      < <(autoexec "IN DOSBOX" <"$manual")
  fi
  while IFS=$'\t' read -r directory command; do
    type_line "$display" "$command"
  done < <(commands "IN DOSBOX" dos <"$manual")
  # The dialogue: a key at the checklist, then format 1.
  sleep 1
  DISPLAY=$display xdotool key Return
  sleep 1
  DISPLAY=$display xdotool key 1
  sleep 2
  DISPLAY=$display import -window "$window" "$shot" 2>/dev/null || true
  type_line "$display" exit
  for _ in $(seq 50); do kill -0 "$(cat "$tmp/dosbox.pid")" 2>/dev/null || break; sleep 0.2; done
  kill "$(cat "$tmp/dosbox.pid")" 2>/dev/null || true
  wait "$(cat "$tmp/dosbox.pid")" 2>/dev/null || true
  kill "$(cat "$tmp/xvfb.pid")" 2>/dev/null || true
  wait "$(cat "$tmp/xvfb.pid")" 2>/dev/null || true
  rm -f "$tmp/dosbox.pid" "$tmp/xvfb.pid"
}

dos_part() {
  local host=$tmp/host way home lines
  mkdir -p "$host"
  tar -xzf "$dist/$top-linux-x86_64.tar.gz" -C "$host"
  for way in configured typed; do
    home=$tmp/dos-$way
    mkdir -p "$home"
    cp "$dist/TRELVAN.ZIP" "$home/"
    unzip -p "$dist/TRELVAN.ZIP" DOC/TRELVAN/TRELVAN.TXT >"$tmp/manual"
    # The host's lines, in a shell in the folder of the download.
    commands "IN DOSBOX" linux <"$tmp/manual" >"$tmp/dos-host-commands"
    [ -s "$tmp/dos-host-commands" ] || fail "no host commands in TRELVAN.TXT's IN DOSBOX"
    steps_script <"$tmp/dos-host-commands" >"$home/steps.sh"
    (cd "$home" && HOME=$home bash steps.sh) >"$tmp/dos-host.out" 2>&1 ||
      { cat "$tmp/dos-host.out" >&2; fail "TRELVAN.TXT's host lines"; continue; }
    lines=$(commands "IN DOSBOX" dos <"$tmp/manual" | wc -l)
    [ "$lines" -ge 4 ] || fail "TRELVAN.TXT's IN DOSBOX has $lines prompt lines"
    dosbox_session "$home" "$way" "$tmp/dosbox-$way.png"
    if [ -n "${TRELVAN_SCREENSHOTS:-}" ] && [ -f "$tmp/dosbox-$way.png" ]; then
      mkdir -p "$TRELVAN_SCREENSHOTS"
      cp "$tmp/dosbox-$way.png" "$TRELVAN_SCREENSHOTS/docs-dosbox-$way.png"
    fi
    local try
    try=$(find "$home/dos" -maxdepth 1 -iname try)
    if [ -z "$try" ]; then
      fail "TRELVAN.TXT's DOSBox steps ($way) made no TRY directory"
      continue
    fi
    (cd "$try" && "$host/$top/trelvan" --check) >"$tmp/dos.check" 2>&1 || true
    verdict "$tmp/dos.check" 'converted to format 1' "the sample after TRELVAN.TXT's DOSBox steps ($way)"
  done
  echo "docs_test: dos: done"
}

# Each part with the programs it needs; without them it says so and skips.
needs() {
  local part=$1 program
  shift
  for program in "$@"; do
    command -v "$program" >/dev/null 2>&1 && continue
    echo "docs_test: $part: skipped: no $program"
    return 1
  done
}
for part in "${parts[@]}"; do
  case $part in
    linux) needs linux mmdebstrap dpkg-deb && linux_part ;;
    windows) needs windows wine wineboot wineserver unzip && windows_part ;;
    dos) needs dos dosbox Xvfb xdotool import unzip && dos_part ;;
    *) echo "$0: no such part: $part" >&2; exit 2 ;;
  esac
done
[ "$failed" -eq 0 ]
