#!/usr/bin/env bash
# The demo: a store's POS drive in a Wine prefix, the utility installed in a
# folder of its own, and (unless a server is named) the demo update server
# on 127.0.0.1. Sourced by scripts/run.sh after the build; can also be
# sourced by other scripts (the tutorial recorder).
#
# Reads:   root (the repository), build (the build folder holding bin/),
#          server (empty: start the demo server; host:port: use that one).
#          DEMO_POS_VERSION (default 2.9.6), DEMO_SYS_TYPE (default 1).
# Exports: QX_UPDATE_SERVER, WINEPREFIX (unless already set with a named
#          server), and sets qx_exe (the utility to start), demo_dir,
#          demo_server_pid, demo_server_log.
# demo_stop stops the demo server (run.sh calls it when the utility ends).

root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
build=$(cd "${build:?the build folder}" && pwd)
server=${server:-}
demo_dir="$build/demo"
demo_server_pid=""
demo_server_log="$demo_dir/server.log"

demo_cache_value() {
  # A fixed value of the build (account names), from its CMake cache.
  sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n1
}

demo_stop() {
  if [ -n "$demo_server_pid" ] && kill -0 "$demo_server_pid" 2>/dev/null; then
    kill "$demo_server_pid" 2>/dev/null || true
    wait "$demo_server_pid" 2>/dev/null || true
    echo "demo: update server stopped."
  fi
  demo_server_pid=""
}

echo "demo: preparing the demo store and update server in $demo_dir"
mkdir -p "$demo_dir"
# A build that carries the demo public key (scripts/run.sh) gets a control
# file signed with the demo secret key beside it.
demo_signing=()
if [ -n "$(demo_cache_value QX_UPDATE_PUBLIC_KEY)" ] && [ -f "$build/demo-key/demo-secret.key" ]; then
  demo_signing=(--secret-key "$build/demo-key/demo-secret.key")
fi
/usr/bin/python3 "$root/demo/make_demo.py" --out "$demo_dir" \
  --utility "$build/bin/qx_update" ${demo_signing[@]+"${demo_signing[@]}"} \
  --pos-version "${DEMO_POS_VERSION:-2.9.6}" --sys-type "${DEMO_SYS_TYPE:-1}"

# The utility in a folder of its own, fresh each time: first-start settings,
# no archive left in update/ from an earlier run. Its tutorial player module,
# the help document and the tutorial videos go beside it, as an installation
# has them.
rm -rf "$demo_dir/app"
mkdir -p "$demo_dir/app"
cp "$build/bin/qx_update" "$demo_dir/app/"
for f in qx_tutorial_player.so instructions.pdf loadupdate.wmv checkupdate.wmv applyupdate.wmv; do
  if [ -f "$build/bin/$f" ]; then cp "$build/bin/$f" "$demo_dir/app/"; fi
done
qx_exe="$demo_dir/app/qx_update"

if [ -z "$server" ] || [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$demo_dir/prefix"
fi

if [ -z "$server" ]; then
  rm -f "$demo_dir/server.port" "$demo_server_log"
  update_user=$(demo_cache_value QX_UPDATE_USER)
  upload_user=$(demo_cache_value QX_UPLOAD_USER)
  /usr/bin/python3 "$root/demo/demo_ftp_server.py" \
    --update-root "$demo_dir/server/update" --upload-root "$demo_dir/server/upload" \
    --port-file "$demo_dir/server.port" --port "${DEMO_PORT:-0}" --log "$demo_server_log" \
    ${update_user:+--update-user "$update_user"} ${upload_user:+--upload-user "$upload_user"} \
    >"$demo_dir/server.out" 2>&1 &
  demo_server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$demo_dir/server.port" ] && break
    if ! kill -0 "$demo_server_pid" 2>/dev/null; then
      cat "$demo_dir/server.out" >&2
      echo "demo: the update server did not start" >&2
      return 1 2>/dev/null || exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$demo_dir/server.port" ]; then
    demo_stop
    echo "demo: the update server did not start in time" >&2
    return 1 2>/dev/null || exit 1
  fi
  export QX_UPDATE_SERVER="127.0.0.1:$(cat "$demo_dir/server.port")"
  echo "demo: update server on $QX_UPDATE_SERVER (what it serves: $demo_dir/server/update;"
  echo "      what it did: $demo_server_log)"
else
  export QX_UPDATE_SERVER="$server"
  echo "demo: using the update server $QX_UPDATE_SERVER"
fi
echo "demo: POS drive c: in $WINEPREFIX (Vintaro ${DEMO_POS_VERSION:-2.9.6}, store type ${DEMO_SYS_TYPE:-1})"
