#!/usr/bin/env bash
# Time and peak memory (resident set, by /usr/bin/time) of reading inputs
# that come from elsewhere at a size no real one has: a settings file, a
# manifest, a self-update control file and release notes of MB megabytes
# each, and a config.dbf / update.dbf of DBF_MB megabytes (two-byte records).
# Each is read by bench/input_bench.cpp the way the utility reads it; the
# reference is `wc -l` reading the same file once, in the same run. The
# notes memo (bench/notes_memo_bench.cpp: the file in a QPlainTextEdit of
# the memo's size) is set against the same memo holding one line.
#
#   bench/input_bench.sh [build-folder]   (default build-bench-input, Release)
# Environment: MB (default 100), DBF_MB (default 64).
# The last lines are machine-readable:
#   "figure <input> <utility s> <utility MB> <reference s> <reference MB>"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-input}
mb=${MB:-100}
dbf_mb=${DBF_MB:-64}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF \
    -DQX_BUILD_TESTS=OFF -DQX_BUILD_INSTALL=OFF -DQX_BUILD_UI=OFF -DQX_BUILD_BENCH=ON >/dev/null
fi
targets=input_bench
if grep -q '^notes_memo_bench:' <(ninja -C "$build" -t targets all 2>/dev/null | sed 's/: .*/:/'); then
  targets="$targets notes_memo_bench"
fi
ninja -C "$build" $targets >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_input_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings" "$work/manifest" "$work/control" "$work/notes" "$work/lines" "$work/pos"

/usr/bin/python3 - "$work" "$mb" "$dbf_mb" <<'PY'
import os, struct, sys
work, mb, dbf_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
size = mb * 1024 * 1024

def grown(path, head, unit):
    """head, then `unit` until the file holds `size` bytes."""
    with open(path, 'wb') as f:
        f.write(head)
        block = unit * (1024 * 1024 // len(unit) + 1)
        left = size - len(head)
        while left > 0:
            f.write(block[:left])
            left -= len(block[:left])

# Short lines: the most lines, and so the most work, per megabyte.
comment = b';\r\n'
grown(work + '/settings/qx_update.ini', b'[vintaro]\r\npath=c:\\vintaro\\vintaro.exe\r\ndata=0\r\n', comment)
grown(work + '/manifest/version.ini', b'[updates]\r\ncurrent=300\r\nparty_stop=295\r\n', comment)
grown(work + '/control/qx_update.INF',
      b'[WebUpdate]\r\nversion=1.0.1\r\nfile=qx_update\r\nsize=736000\r\nsha256=' + b'ab' * 32 + b'\r\n', comment)
grown(work + '/notes/relnote.txt', b'Version 3.0.0\r\n', b'- The receipt shows the tax of each line.\r\n')
grown(work + '/lines/relnote.txt', b'', b'x')  # one line, no line end

# dBase III tables of two-byte records: the deletion flag and one digit.
def table(path, name, digit):
    count = (dbf_mb * 1024 * 1024 - 65) // 2
    header = struct.pack('<B3BIHH20x', 0x03, 125, 1, 1, count, 65, 2)
    field = name.ljust(11, b'\0') + b'N' + b'\0' * 4 + bytes([1, 0]) + b'\0' * 14
    with open(path, 'wb') as f:
        f.write(header + field + b'\r')
        block = (b' ' + digit) * (512 * 1024)
        left = count
        while left > 0:
            n = min(left, 512 * 1024)
            f.write(block[:2 * n])
            left -= n
        f.write(b'\x1a')

table(work + '/pos/config.dbf', b'SYS_TYPE', b'1')
table(work + '/pos/update.dbf', b'FILE', b'0')
PY
# A settings file is old by the time the utility reads it.
touch -d '1 hour ago' "$work/settings/qx_update.ini"

measure() {  # prints "<seconds> <MB>" of one command, its output to the log
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >>"$work/log" 2>&1
  awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' "$work/time"
}

row() {  # name, kind, path, file read by the reference
  local qx ref
  qx=$(measure "$build/bench/input_bench" "$2" "$3")
  echo "  $1: $(tail -1 "$work/log")"
  ref=$(measure wc -l "$4")
  echo "figure $1 $qx $ref"
}

echo "inputs: $mb MB each, config.dbf and update.dbf $dbf_mb MB"
rows=$(
  row settings settings "$work/settings/qx_update.ini" "$work/settings/qx_update.ini"
  row manifest manifest "$work/manifest/version.ini" "$work/manifest/version.ini"
  row control control "$work/control/qx_update.INF" "$work/control/qx_update.INF"
  row notes notes "$work/notes/relnote.txt" "$work/notes/relnote.txt"
  row notes-one-line notes "$work/lines/relnote.txt" "$work/lines/relnote.txt"
  row sys_type systype "$work/pos" "$work/pos/config.dbf"
  row update-count count "$work/pos" "$work/pos/update.dbf"
)
grep -v '^figure' <<<"$rows"
if [ -x "$build/bench/notes_memo_bench" ]; then
  export QT_QPA_PLATFORM=offscreen
  for which in notes lines; do
    qx=$(measure "$build/bench/notes_memo_bench" "$work/$which/relnote.txt")
    ref=$(measure "$build/bench/notes_memo_bench")
    rows+=$'\n'"figure memo-$which $qx $ref"
  done
fi
grep '^figure' <<<"$rows"
