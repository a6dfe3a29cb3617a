#!/usr/bin/env bash
# Runs a test program on a private session bus beside a gnome-keyring Secret Service that is unlocked with a
# fixed password and keeps its files in a temporary folder. An empty password would make the daemon ask a
# prompter, which cannot appear without a display.
set -euo pipefail
program="$1"
shift
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_RUNTIME_DIR="$root/runtime"
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- bash -c '
  printf "%s" "keychain-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring "$program" "$@"
