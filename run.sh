#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo package in build/demo,
# prints its library and opens the player's main window on it.
#
#   ./run.sh            the demo package
#   ./run.sh PACKAGE    your own package folder, with or without a .qvplayer
#                       marker (it is only read, never written)
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh

package=${1:-}
if [ -z "$package" ]; then
  package=build/demo
  if [ ! -f "$package/.qvv-demo-package" ]; then
    tools/make_demo_package.sh "$package"
  fi
fi

echo "== The library of $package, as the player lists it"
build/bin/qvvinspect "$package"

marker=$(find "$package" -maxdepth 1 -name '*.qvplayer' -print -quit)
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is not set); the library above is what the player lists." >&2
  exit 0
fi
if ! build/bin/qvvplayer "${marker:-$package}"; then
  echo "run: the player window could not be started; the library above is what it lists." >&2
fi
