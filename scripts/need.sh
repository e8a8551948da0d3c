# SPDX-License-Identifier: MIT
# Sourced by scripts/demo, scripts/check and scripts/bench:
#
#   need PACKAGE[:COMMAND] ...
#
# makes sure each Debian package is installed (told by COMMAND being on the
# PATH, or else by dpkg). As root, what is missing is installed with apt-get
# after `apt-get update`; otherwise the one apt-get line to run is printed
# and the script stops.
need() {
  local missing=() item package command
  for item in "$@"; do
    package=${item%%:*}
    command=${item#*:}
    if [ "$command" != "$item" ]; then
      command -v "$command" >/dev/null 2>&1 && continue
    else
      [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ] && continue
    fi
    missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$0: missing: ${missing[*]}; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "$0: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get update -q >&2 || ! apt-get install -y -q --no-install-recommends "${missing[@]}" >&2; then
    echo "$0: could not install ${missing[*]}" >&2
    exit 1
  fi
}
