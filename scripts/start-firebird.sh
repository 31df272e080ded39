#!/usr/bin/env bash
# Starts the local Firebird server (127.0.0.1:3050) unless it already listens.
# Without systemd, Debian installs the server but leaves it stopped.
set -euo pipefail

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

listening && exit 0
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" /usr/sbin/fbguard -daemon -forever
for _ in $(seq 1 50); do
    listening && exit 0
    sleep 0.2
done
echo "The Firebird server did not start listening on 127.0.0.1:3050" >&2
exit 1
