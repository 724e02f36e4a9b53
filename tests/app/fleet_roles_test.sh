#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# fleet_roles_test.sh HOLDER CLI WEB: the README's fleet set-up followed on a throwaway
# server (HOLDER starts one): the database, the schema made by the first push, a login
# in each of taluvic_push and taluvic_read, TLS and the one pg_hba.conf line; then
# machines that push (sweeping, and with --push) and read (--history and --compare with
# --fleet), and the web server over each login. A login of taluvic_push may add but not
# change or remove a row; one of taluvic_read may not add one either. Where the README
# runs `su postgres -c COMMAND`, the test runs COMMAND with PGHOST, PGPORT and PGUSER
# naming the server's own superuser on its socket.
set -euo pipefail
holder=$1 cli=$2 web=$3
if [ ! -x /usr/lib/postgresql/15/bin/initdb ]; then
  echo "PostgreSQL 15's server is not installed (scripts/setup.sh installs it)"
  exit 77
fi
cpu=74616c75-7669-632d-6370-752d64657600
work=$(mktemp -d)
coproc server { exec "$holder"; }
holder_pid=$server_PID
trap 'kill "$holder_pid" 2>/dev/null; wait; rm -rf "$work"' EXIT
read -r -t 120 port _ directory <&"${server[0]}"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The server's superuser, where the README is postgres on the cluster's socket.
export PGHOST=$directory PGPORT=$port PGUSER=fleet PGDATABASE=postgres
createdb taluvic
# A store of its own for the first push, which has nothing to send.
XDG_DATA_HOME=$work/admin XDG_CONFIG_HOME=$work/admin "$cli" --push postgresql:///taluvic
for login in push:taluvic_push web:taluvic_read; do
  # No terminal: createuser --pwprompt reads the password twice from standard input.
  printf '%s\n%s\n' "${login%%:*}-password" "${login%%:*}-password" |
    setsid -w createuser --pwprompt --role="${login#*:}" "${login%%:*}"
done
# TLS with a certificate of the server's name; Debian's cluster has one of its own.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost -keyout "$directory/server.key" \
  -out "$directory/server.crt" 2>/dev/null
chmod 600 "$directory/server.key"
chown --reference="$directory/data" "$directory/server.key"
psql -q -c "ALTER SYSTEM SET ssl = on" \
  -c "ALTER SYSTEM SET ssl_cert_file = '$directory/server.crt'" \
  -c "ALTER SYSTEM SET ssl_key_file = '$directory/server.key'"
# The README's line, for this machine's address, replaces every line over TCP.
printf '%s\n' 'local all all trust' \
  'hostssl taluvic +taluvic_push,+taluvic_read 127.0.0.1/32 scram-sha-256' \
  >"$directory/data/pg_hba.conf"
psql -q -c "SELECT pg_reload_conf()" >/dev/null
unset PGHOST PGPORT PGUSER PGDATABASE

# A machine, as the README sets one up, whose fleet.conf names LOGIN.
machine() {
  local home=$work/$1
  mkdir -p "$home/.postgresql" "$home/.config/taluvic"
  cp "$directory/server.crt" "$home/.postgresql/root.crt"
  echo "localhost:$port:taluvic:$1:$1-password" >>"$home/.pgpass"
  chmod 600 "$home/.pgpass"
  echo "url = $(url "$1")" >"$home/.config/taluvic/fleet.conf"
  echo "host = machine-of-$1" >>"$home/.config/taluvic/fleet.conf"
}
url() { echo "postgresql://$1@localhost:$port/taluvic?sslmode=verify-full"; }
as() {
  local home=$work/$1
  shift
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config "$@"
}
machine push
machine web

# The push login: a sweep pushes itself when it ends, and --push finds nothing left.
as push "$cli" --adapter "$cpu" --size 16x8 --sample-seconds 0.01 --tests 1 >/dev/null 2>"$work/sweep"
grep -q '^taluvic-cli: pushed 1 sweep to' "$work/sweep" || fail "the sweep's push: $(cat "$work/sweep")"
pushed=$(as push "$cli" --push 2>&1) || fail "--push as taluvic_push: $pushed"
for login in push web; do
  history=$(as "$login" "$cli" --history --fleet 2>&1) || fail "--history --fleet as $login: $history"
  grep -q machine-of-push <<<"$history" || fail "--history --fleet as $login lists no sweep: $history"
done
as web "$cli" --adapter "$cpu" --size 16x8 --sample-seconds 0.01 --tests 1 \
  --compare last --fleet "$(url web)" >"$work/compare" 2>&1 || [ $? -eq 4 ] ||
  fail "--compare last --fleet as taluvic_read: $(cat "$work/compare")"

# Each statement refused by the server, by the login before it.
refused=(
  "push:DELETE FROM sweep"
  "push:DELETE FROM test"
  "push:UPDATE sweep SET status = 'failed'"
  "push:UPDATE host SET name = 'another'"
  "push:TRUNCATE sweep CASCADE"
  "push:DROP TABLE test"
  "web:INSERT INTO host (name) VALUES ('another')"
  "web:INSERT INTO sweep SELECT * FROM sweep"
  "web:DELETE FROM sweep"
)
for case in "${refused[@]}"; do
  login=${case%%:*} statement=${case#*:}
  answer=$(as "$login" psql -X -q "$(url "$login")" -c "$statement" 2>&1) &&
    fail "$login may: $statement" ||
    grep -qE 'permission denied|must be owner' <<<"$answer" ||
    fail "$login: $statement: $answer"
done
# Rows to read, and the statements above changed none of them.
counts=$(as web psql -X -A -t "$(url web)" -c "SELECT (SELECT count(*) FROM sweep), \
(SELECT count(*) FROM test), (SELECT count(*) FROM host)")
[ "$counts" = "1|1|1" ] || fail "the fleet holds sweeps|tests|hosts $counts, not 1|1|1"
# Nothing over TCP without TLS.
answer=$(as push psql -X "postgresql://push@localhost:$port/taluvic?sslmode=disable" \
  -c "SELECT 1" 2>&1) && fail "push connects without TLS"
grep -q 'no pg_hba.conf entry' <<<"$answer" || fail "push without TLS: $answer"

# Neither login migrates a server older than the program: the message says who does.
psql -X -q -h "$directory" -p "$port" -U fleet -d taluvic -c "UPDATE schema_version SET version = 1"
for login in push web; do
  answer=$(as "$login" "$cli" --push 2>&1) && fail "$login migrated the schema"
  grep -q "$login may not migrate it: a push by the database's owner or a superuser does" <<<"$answer" ||
    fail "--push as $login on an older schema: $answer"
done
psql -X -q -h "$directory" -p "$port" -U fleet -d taluvic -c "UPDATE schema_version SET version = 2"

# The web server over each login answers its list with the pushed sweep.
for login in web push; do
  listen=$((20000 + RANDOM % 20000))
  # exec: the background job is the server itself, so that the kill below reaches it and
  # not only the subshell that started it.
  as "$login" exec "$web" --fleet --listen "127.0.0.1:$listen" >/dev/null 2>"$work/web-$login" &
  server_pid=$!
  page=$(curl -s --retry 50 --retry-delay 0 --retry-connrefused --max-time 20 \
    "http://127.0.0.1:$listen/api/sweeps") || true
  kill "$server_pid"
  wait "$server_pid" || true
  grep -q machine-of-push <<<"$page" ||
    fail "taluvic-web --fleet as $login: ${page:0:300} $(cat "$work/web-$login")"
done

[ "$failures" -eq 0 ] && echo "fleet roles: passed"
[ "$failures" -eq 0 ]
