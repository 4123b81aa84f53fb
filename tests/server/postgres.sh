#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own on a loopback port, in a folder of its own:
#   postgres.sh start DIR   initdb, start, create the database; DIR/url holds its address
#   postgres.sh stop DIR    stop it and remove DIR
#   postgres.sh restart DIR stop it fast and start it again on the same port
# PostgreSQL refuses to run as root: as root the cluster runs as the unprivileged user nobody.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
# shared_buffers holds a board of a million entries, its players and their indexes (556 MB) in
# memory, so a read never waits on the page cache behind PostgreSQL's small default.
settings="-c listen_addresses=127.0.0.1 -c max_connections=400 -c shared_buffers=1GB"
command=$1
dir=$(realpath -m "$2")
as() {
  if ((EUID == 0)); then runuser -u nobody -- "$@"; else "$@"; fi
}
case "$command" in
  start)
    rm -rf "$dir"
    mkdir -p "$dir"
    ((EUID == 0)) && chown nobody: "$dir"
    as "$bin/initdb" -D "$dir/data" -U octo --auth=trust --no-sync >"$dir/initdb.log" 2>&1
    # A free port: a few random ones are tried, as another run may hold one.
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$((20000 + RANDOM % 30000))
      if as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
          -o "-p $port -k $dir $settings" start >/dev/null; then
        as "$bin/createdb" -h 127.0.0.1 -p "$port" -U octo octo
        echo "postgresql://octo@127.0.0.1:$port/octo" >"$dir/url"
        echo "$port" >"$dir/port"
        exit 0
      fi
    done
    echo "PostgreSQL did not start: see $dir/server.log" >&2
    exit 1
    ;;
  restart)
    port=$(cat "$dir/port")
    as "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-p $port -k $dir $settings" start >/dev/null
    ;;
  stop)
    [[ -d "$dir/data" ]] && as "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
esac
