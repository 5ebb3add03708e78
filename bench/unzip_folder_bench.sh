#!/usr/bin/env bash
# ZipExtractor against Info-ZIP `unzip -o -q` on archives whose files all
# lie in one folder (vintaro/), as a full update of a POS folder does, made
# by Info-ZIP zip. ZipExtractor extracts below the drive root "c:\" of a
# Wine prefix in the temporary folder, where every name is matched to what
# stands there in another letter case; unzip extracts into a plain folder.
# Each tool starts from an empty folder; one untimed warm-up each, then RUNS
# timed runs each, alternating. For each size prints the medians and the
# ratio ZipExtractor / unzip (below 1: faster).
#
#   bench/unzip_folder_bench.sh [build-folder]   (default build-bench, Release)
# Environment: RUNS (default 5), SIZES (file counts, default "4000 16000").
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
runs=${RUNS:-5}
sizes=${SIZES:-4000 16000}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF \
    -DQX_BUILD_UI=OFF -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=ON >/dev/null
fi
ninja -C "$build" unzip_bench >/dev/null
bench_bin="$build/bench/unzip_bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_unzip_folder_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix"
mkdir -p "$WINEPREFIX/dosdevices"
ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"

ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
run_qx() {
  rm -rf "$WINEPREFIX/drive_c"; mkdir "$WINEPREFIX/drive_c"
  local t0; t0=$(ns)
  "$bench_bin" "$1" 'c:\' >/dev/null
  echo $(( ($(ns) - t0) / 1000000 ))
}
run_unzip() {
  rm -rf "$work/out"; mkdir "$work/out"
  local t0; t0=$(ns)
  unzip -o -q "$1" -d "$work/out"
  echo $(( ($(ns) - t0) / 1000000 ))
}

for files in $sizes; do
  archive="$work/folder$files.zip"
  # Small text files of a few hundred bytes to a few kilobytes each.
  /usr/bin/python3 - "$work/tree" "$files" <<'PY'
import os, random, sys
root, files = sys.argv[1], int(sys.argv[2])
folder = os.path.join(root, "vintaro")
os.makedirs(folder)
rnd = random.Random(files)
for i in range(files):
    line = b"lane %d total %d.%02d receipt\r\n" % (i, rnd.randint(0, 9999), rnd.randint(0, 99))
    with open(os.path.join(folder, "form%05d.frm" % i), "wb") as f:
        f.write(line * rnd.randint(8, 80))
PY
  (cd "$work/tree" && zip -q -r "$archive" vintaro)
  rm -rf "$work/tree"
  count=$(unzip -Z1 "$archive" | wc -l)

  run_qx "$archive" >/dev/null
  run_unzip "$archive" >/dev/null
  # Both tools leave the same files.
  diff -r "$WINEPREFIX/drive_c" "$work/out" >/dev/null || { echo "trees differ" >&2; exit 1; }

  qx_ms=(); unzip_ms=()
  for ((i = 0; i < runs; i++)); do
    qx_ms+=("$(run_qx "$archive")")
    unzip_ms+=("$(run_unzip "$archive")")
  done
  qx_med=$(median "${qx_ms[@]}")
  unzip_med=$(median "${unzip_ms[@]}")
  echo "archive: $files files in one folder ($count entries), extracted below c:\\"
  echo "ZipExtractor ms: ${qx_ms[*]}  median $qx_med"
  echo "unzip -o -q  ms: ${unzip_ms[*]}  median $unzip_med"
  awk -v a="$qx_med" -v b="$unzip_med" 'BEGIN { printf "ratio ZipExtractor / unzip: %.2f\n", a / b }'
  rm -f "$archive"
done
