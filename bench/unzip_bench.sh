#!/usr/bin/env bash
# ZipExtractor against Info-ZIP `unzip -o -q` on one archive of about 2,000
# files and 200 MB (half compressible text, half random bytes), made by
# Info-ZIP zip in a temporary folder. Each tool extracts into a fresh empty
# folder; one untimed warm-up each, then RUNS timed runs each, alternating.
# Prints each median and the ratio ZipExtractor / unzip (below 1: faster).
#
#   bench/unzip_bench.sh [build-folder]   (default build-bench, Release)
# Environment: RUNS (default 5), FILES (2000), MB (200).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
runs=${RUNS:-5}
files=${FILES:-2000}
mb=${MB:-200}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF \
    -DQX_BUILD_UI=OFF -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=ON >/dev/null
fi
ninja -C "$build" unzip_bench >/dev/null
bench_bin="$build/bench/unzip_bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_unzip_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The tree: files spread over 40 folders, alternating text and random data.
/usr/bin/python3 - "$work/tree" "$files" "$mb" <<'PY'
import os, random, sys
root, files, mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
each = mb * 1024 * 1024 // files
rnd = random.Random(1)
words = [b"vintaro", b"lane", b"total", b"0000123.45", b"receipt", b"tax", b"\r\n"]
for i in range(files):
    folder = os.path.join(root, "vintaro", "part%02d" % (i % 40))
    os.makedirs(folder, exist_ok=True)
    size = rnd.randint(each // 2, each * 3 // 2)
    if i % 2 == 0:
        line = b" ".join(rnd.choice(words) for _ in range(12)) + b"\r\n"
        data = (line * (size // len(line) + 1))[:size]
        name = "report%04d.txt" % i
    else:
        data = os.urandom(size)
        name = "module%04d.bin" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
PY
(cd "$work/tree" && zip -q -r "$work/bench.zip" vintaro)
archive_mb=$(du -m "$work/bench.zip" | cut -f1)
tree_mb=$(du -sm "$work/tree" | cut -f1)
count=$(unzip -Z1 "$work/bench.zip" | wc -l)
rm -rf "$work/tree"

ns() { date +%s%N; }
run_qx() {
  rm -rf "$work/out"; mkdir "$work/out"
  local t0; t0=$(ns)
  "$bench_bin" "$work/bench.zip" "$work/out" >/dev/null
  echo $(( ($(ns) - t0) / 1000000 ))
}
run_unzip() {
  rm -rf "$work/out"; mkdir "$work/out"
  local t0; t0=$(ns)
  unzip -o -q "$work/bench.zip" -d "$work/out"
  echo $(( ($(ns) - t0) / 1000000 ))
}
run_qx_check() {
  local t0; t0=$(ns)
  "$bench_bin" --check "$work/bench.zip"
  echo $(( ($(ns) - t0) / 1000000 ))
}
run_unzip_test() {
  local t0; t0=$(ns)
  unzip -t -q "$work/bench.zip" >/dev/null
  echo $(( ($(ns) - t0) / 1000000 ))
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

run_qx >/dev/null
run_unzip >/dev/null
# Both tools leave the same tree.
rm -rf "$work/check"; mkdir "$work/check"
unzip -o -q "$work/bench.zip" -d "$work/check"
diff -r "$work/out" "$work/check" >/dev/null
"$bench_bin" "$work/bench.zip" "$work/check" >/dev/null
diff -r "$work/out" "$work/check" >/dev/null || { echo "trees differ" >&2; exit 1; }
rm -rf "$work/check"

qx_ms=(); unzip_ms=()
for ((i = 0; i < runs; i++)); do
  qx_ms+=("$(run_qx)")
  unzip_ms+=("$(run_unzip)")
done
qx_med=$(median "${qx_ms[@]}")
unzip_med=$(median "${unzip_ms[@]}")

echo "archive: $count entries, ${tree_mb} MB unpacked, ${archive_mb} MB packed (Info-ZIP zip)"
echo "ZipExtractor ms: ${qx_ms[*]}  median $qx_med"
echo "unzip -o -q  ms: ${unzip_ms[*]}  median $unzip_med"
awk -v a="$qx_med" -v b="$unzip_med" 'BEGIN { printf "ratio ZipExtractor / unzip: %.2f\n", a / b }'

# The read-back a copy in the update folder passes before it is used: every
# entry inflated and its CRC compared, nothing written.
check_ms=(); test_ms=()
for ((i = 0; i < runs; i++)); do
  check_ms+=("$(run_qx_check)")
  test_ms+=("$(run_unzip_test)")
done
check_med=$(median "${check_ms[@]}")
test_med=$(median "${test_ms[@]}")
echo "read-back check ms: ${check_ms[*]}  median $check_med"
echo "unzip -t -q     ms: ${test_ms[*]}  median $test_med"
awk -v a="$check_med" -v b="$test_med" 'BEGIN { printf "ratio read-back / unzip -t: %.2f\n", a / b }'
