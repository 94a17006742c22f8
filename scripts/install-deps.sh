#!/usr/bin/env bash
# Installs the Debian packages that are not installed yet: those of the named lists in
# scripts/packages (install-deps.sh build x11), or of every list when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=()
for topic in "$@"; do lists+=("scripts/packages/$topic.txt"); done
[ $# -eq 0 ] && lists=(scripts/packages/*.txt)
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
