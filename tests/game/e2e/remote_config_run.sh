#!/usr/bin/env bash
# The game binary against the development config server on 127.0.0.1:
#   remote_config_run.sh GAME CONFIG_SERVER SCRIPT WORK
set -euo pipefail
game=$1 server=$2 script=$3 work=$4
# Cross builds run both programs through the emulator named here.
read -r -a emu <<< "${TRUCKDUEL_EMULATOR:-}"
rm -rf "$work" && mkdir -p "$work"
printf '{"loadingadenable": "yes", "displaylockedtruck": "yes", "sornaadsonly": "no"}\n' > "$work/config.json"
# The server stops by itself after two minutes whatever happens here.
"${emu[@]}" "$server" --file "$work/config.json" --seconds 120 > "$work/server.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 600); do grep -q "serving" "$work/server.out" && break; sleep 0.05; done
url=$(sed -n 's/.* at \(http[^ ]*\)$/\1/p' "$work/server.out")
[ -n "$url" ] || { echo "config server did not start"; cat "$work/server.out"; exit 1; }
"${emu[@]}" "$game" --headless --net live --deploy "remoteConfigUrl=$url" --script "$script" --seed 5 \
        --data-dir "$work/data" --seconds 60
