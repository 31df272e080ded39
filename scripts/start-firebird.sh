#!/usr/bin/env bash
# Starts the local Firebird server (127.0.0.1:3050) unless it already listens.
# Without systemd, Debian installs the server but leaves it stopped.
set -euo pipefail

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

# The server and an embedded engine cannot have the security database open at the same time: whichever
# opens it first locks the other out for as long as it keeps it. A first login makes the server open it
# now, so a test that attaches embedded before any test has used the server cannot lock the server's
# logins out; an embedded engine then works without it.
warm_up() {
    local password
    password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password 2>/dev/null) || true
    [[ -n $password ]] || return 0
    fbsvcmgr localhost:service_mgr user SYSDBA password "$password" info_server_version >/dev/null 2>&1 || true
}

if listening; then
    warm_up
    exit 0
fi
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" /usr/sbin/fbguard -daemon -forever
for _ in $(seq 1 50); do
    if listening; then
        warm_up
        exit 0
    fi
    sleep 0.2
done
echo "The Firebird server did not start listening on 127.0.0.1:3050" >&2
exit 1
