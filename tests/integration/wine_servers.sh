#!/usr/bin/env bash
# Runs a Windows test program under Wine with real servers beside it. The servers cannot be
# started from inside a Windows process, so this script starts nginx (with the echo module) on a
# free loopback port on the host, hands the addresses to the program in its environment, runs it
# with `wine`, and stops the server afterwards:
#   WEBCLIENT_TEST_HTTP     http://127.0.0.1:<port>, nginx with the locations below
#   WEBCLIENT_TEST_REFUSED  http://127.0.0.1:<port>, a port where nothing listens
# Usage: wine_servers.sh program.exe [arguments...]   (CTest and test discovery call it so)
# Wine's own settings (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES) pass through from the caller.
set -euo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-servers.XXXXXX")
nginx_pid=
cleanup() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! listening "$port"; then
      echo "$port"
      return
    fi
  done
}

mkdir -p "$dir/www"
printf 'ab\0cd' >"$dir/www/zero.bin"

start_nginx() {
  local port=$1
  cat >"$dir/nginx.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;
daemon off;
master_process off;
worker_processes 1;
pid "$dir/nginx.pid";
error_log "$dir/error.log" warn;
events { worker_connections 512; }
http {
  access_log off;
  client_body_temp_path "$dir/client_body";
  proxy_temp_path "$dir/proxy";
  fastcgi_temp_path "$dir/fastcgi";
  uwsgi_temp_path "$dir/uwsgi";
  scgi_temp_path "$dir/scgi";
  default_type application/octet-stream;
  client_max_body_size 0;
  client_body_buffer_size 1m;
  server {
    listen 127.0.0.1:$port;
    root "$dir/www";
    location = /hello { return 200 "hello"; }
    location = /echo { echo_read_request_body; echo -n "\$request_method:"; echo_request_body; }
    location = /headers { echo -n \$echo_client_request_headers; }
    location = /missing { return 404 "not here"; }
    location = /broken { return 500 "broken"; }
    location = /redirect { add_header Set-Cookie "hop=1; path=/"; return 302 /hello; }
    location = /set-cookie {
      add_header Set-Cookie "sid=abc; path=/; HttpOnly";
      add_header Set-Cookie "lang=en";
      return 200 "cookies set";
    }
    location = /set-other { add_header Set-Cookie "other=1; path=/"; return 200 "other set"; }
    location = /show-cookie { echo -n "[\$http_cookie]"; }
  }
}
CONF
  nginx -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" >"$dir/nginx.out" 2>&1 &
  nginx_pid=$!
  for _ in $(seq 100); do
    if listening "$port"; then
      return 0
    fi
    if ! kill -0 "$nginx_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  kill "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=
  return 1
}

started=
for _ in 1 2 3 4 5; do
  port=$(free_port)
  if start_nginx "$port"; then
    started=yes
    break
  fi
done
if [ -z "$started" ]; then
  echo "wine_servers.sh: nginx did not start" >&2
  cat "$dir/error.log" >&2 2>/dev/null || true
  exit 1
fi

export WEBCLIENT_TEST_HTTP="http://127.0.0.1:$port"
export WEBCLIENT_TEST_REFUSED="http://127.0.0.1:$(free_port)"
status=0
wine "$@" || status=$?
exit "$status"
