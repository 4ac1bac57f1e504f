#!/usr/bin/env bash
# Installs the Debian and npm packages that are missing. Does nothing when all are there.
# usage: setup.sh [further package list...]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t packages < <(grep -hEv '^(#|$)' scripts/packages.txt "$@")

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  if [ -z "${NICLIENT_HAVE_PACKAGES:-}" ]; then
    echo "This is not Debian. Install the equivalents of these packages, then set NICLIENT_HAVE_PACKAGES=1:" >&2
    printf '  %s\n' "${packages[@]}" >&2
    exit 1
  fi
else
  missing=()
  for package in "${packages[@]}"; do
    [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# npm writes this file last, when an installation is complete.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --include=dev --no-audit --no-fund
fi
