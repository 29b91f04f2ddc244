#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for the tests, without a service manager.
#
#   start-postgres.sh start [STATE]   starts a server of its own: a new data folder and Unix
#                                     socket under $TMPDIR, no TCP port, run as the user
#                                     postgres when called as root; a role and a database
#                                     "tavo" for the calling user (peer login, no password).
#                                     Prints TAVO_PG_ROOT=... and TAVO_PG_URL=... (for eval);
#                                     with STATE, also writes STATE/root and STATE/url, and
#                                     first stops a server an earlier run left there.
#   start-postgres.sh stop STATE|ROOT stops that server at once and removes its folder.
#   start-postgres.sh pause STATE     stops that server but keeps its folder and books (a
#                                     server computer switched off);
#   start-postgres.sh resume STATE    starts it again there, on the same socket.
#
# With TAVO_PG_OWNER=<pid>, a later start stops this server once that process is gone.
# Exit code 77: the server programs are not installed.
#
# The URL is postgresql:///tavo?host=<socket folder>&port=<port>. A test makes a database of
# its own with "create database" (the role may create databases).
set -euo pipefail

bindir=${TAVO_PG_BINDIR:-/usr/lib/postgresql/15/bin}
port=5432   # only names the socket file: the socket folder is the server's own
dbname=tavo

die() { echo "start-postgres.sh: $*" >&2; exit 1; }

# Runs a server program as the server's owner.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_root() {
    local root=$1
    [ -n "$root" ] && [ -d "$root" ] || return 0
    if [ -f "$root/data/postmaster.pid" ]; then
        (cd "$root" && as_owner "$bindir/pg_ctl" -D "$root/data" -m immediate -w stop >/dev/null 2>&1) || true
    fi
    rm -rf "$root"
}

stop() {
    local state=$1
    if [ -f "$state/root" ]; then
        stop_root "$(cat "$state/root")"
        rm -f "$state/root" "$state/url"
    elif [ -d "$state/data" ]; then
        stop_root "$state"
    fi
}

start() {
    local state=${1:-}
    if [ ! -x "$bindir/initdb" ]; then
        # Tests skip on this exit code; where the server is installed they must run.
        echo "start-postgres.sh: no PostgreSQL server programs in $bindir (Debian package postgresql)" >&2
        exit 77
    fi
    if [ -n "$state" ]; then
        mkdir -p "$state"
        stop "$state"
    fi

    # Servers whose owner died without stopping them (a test that crashed) go first.
    local old
    for old in "${TMPDIR:-/tmp}"/tavo-pg.*; do
        if [ -f "$old/owner" ] && ! kill -0 "$(cat "$old/owner")" 2>/dev/null; then
            stop_root "$old"
        fi
    done

    local root
    root=$(mktemp -d "${TMPDIR:-/tmp}/tavo-pg.XXXXXX")
    # Whatever fails from here on leaves nothing behind.
    trap 'stop_root "$root"' ERR
    mkdir "$root/data" "$root/sock"
    local user
    user=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
        getent passwd postgres >/dev/null || die "there is no user postgres to run the server as"
        chown -R postgres: "$root"
    fi
    chmod 700 "$root/data"
    chmod 755 "$root" "$root/sock"

    cd "$root"
    as_owner "$bindir/initdb" -D "$root/data" -A peer -E UTF8 --locale C.UTF-8 >"$root/initdb.log" 2>&1 \
        || { cat "$root/initdb.log" >&2; die "initdb failed"; }
    # fsync off: the server and its books are thrown away after the run.
    as_owner "$bindir/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
        -o "$(server_options "$root")" start >/dev/null \
        || { cat "$root/server.log" >&2; die "the server did not start"; }

    if [ "$(id -u)" -eq 0 ]; then
        # The calling user logs in by peer authentication under its own name.
        as_owner "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$root/sock" -p "$port" -d postgres \
            -c "create role \"$user\" login createdb" >/dev/null
    fi
    as_owner "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$root/sock" -p "$port" -d postgres \
        -c "create database $dbname owner \"$user\"" >/dev/null
    trap - ERR
    if [ -n "${TAVO_PG_OWNER:-}" ]; then
        echo "$TAVO_PG_OWNER" >"$root/owner"
    fi

    local url="postgresql:///$dbname?host=$root/sock&port=$port"
    if [ -n "$state" ]; then
        echo "$root" >"$state/root"
        echo "$url" >"$state/url"
    fi
    echo "export TAVO_PG_ROOT='$root'"
    echo "export TAVO_PG_URL='$url'"
}

server_options() {
    echo "-k $1/sock -p $port -c listen_addresses='' -c fsync=off"
}

pause() {
    local root
    root=$(cat "$1/root")
    (cd "$root" && as_owner "$bindir/pg_ctl" -D "$root/data" -m fast -w stop >/dev/null)
}

resume() {
    local root
    root=$(cat "$1/root")
    (cd "$root" && as_owner "$bindir/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
        -o "$(server_options "$root")" start >/dev/null) || { cat "$root/server.log" >&2; die "the server did not start again"; }
}

case "${1:-start}" in
start) start "${2:-}" ;;
stop) [ -n "${2:-}" ] || die "usage: start-postgres.sh stop STATE|ROOT"; stop "$2" ;;
pause) [ -f "${2:-}/root" ] || die "usage: start-postgres.sh pause STATE"; pause "$2" ;;
resume) [ -f "${2:-}/root" ] || die "usage: start-postgres.sh resume STATE"; resume "$2" ;;
*) die "usage: start-postgres.sh start [STATE] | stop STATE|ROOT | pause STATE | resume STATE" ;;
esac
