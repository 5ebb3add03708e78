#!/usr/bin/env bash
# Runs every benchmark of bench/ and prints one table of ratios, each the
# utility's figure over a reference measured in the same run (below 1: the
# utility is faster or smaller).
#
#   bench/run-all.sh
# Environment: passed on to the scripts (RUNS, MB, FILES, SIZES, IDLE, DBF_MB);
# QX_BENCH_BUILD (default build-bench), QX_BENCH_UI_BUILD (default
# build-bench-ui) and QX_BENCH_INPUT_BUILD (default build-bench-input) name
# the build folders. The full output of each script
# goes to results/ in QX_BENCH_BUILD.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench_build=${QX_BENCH_BUILD:-$root/build-bench}
ui_build=${QX_BENCH_UI_BUILD:-$root/build-bench-ui}
results=$bench_build/results
mkdir -p "$results"

"$root/scripts/install-deps.sh" >/dev/null

run() {
  local name=$1; shift
  echo "bench: $name ..." >&2
  if ! "$@" >"$results/$name.txt" 2>&1; then
    echo "bench: $name failed; see $results/$name.txt" >&2
    return 1
  fi
}

status=0
run ftp /usr/bin/python3 "$root/bench/ftp_bench.py" "$bench_build" || status=1
run unzip "$root/bench/unzip_bench.sh" "$bench_build" || status=1
run unzip_folder "$root/bench/unzip_folder_bench.sh" "$bench_build" || status=1
run ui "$root/bench/ui_bench.sh" "$ui_build" || status=1
run input "$root/bench/input_bench.sh" "${QX_BENCH_INPUT_BUILD:-$root/build-bench-input}" || status=1

row() { printf '| %-42s | %-24s | %-30s | %6s |\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo
row "figure" "utility" "reference" "ratio"
row "------------------------------------------" "------------------------" "------------------------------" "------"
if [ -f "$results/ftp.txt" ]; then
  # "(a) 200 MB download: qx median 0.512 s, curl median 0.498 s, ratio qx/curl 1.03"
  while IFS= read -r line; do
    label=${line%%: qx median*}
    qx=$(sed -E 's/.*qx median ([0-9.]+) s.*/\1/' <<<"$line")
    curl=$(sed -E 's/.*curl median ([0-9.]+) s.*/\1/' <<<"$line")
    r=$(sed -E 's/.*ratio qx\/curl ([0-9.]+).*/\1/' <<<"$line")
    case "$label" in
      *download*) row "download, ${label#(a) }" "FtpSession $qx s" "curl -o $curl s" "$r" ;;
      *) row "update check (logon, 3 files, manifest)" "whole check $qx s" "curl script, 3 files $curl s" "$r" ;;
    esac
  done < <(grep ': qx median' "$results/ftp.txt")
fi
if [ -f "$results/unzip.txt" ] && grep -q '^ZipExtractor ms' "$results/unzip.txt"; then
  qx=$(sed -nE 's/^ZipExtractor ms:.*median ([0-9]+).*/\1/p' "$results/unzip.txt")
  uz=$(sed -nE 's/^unzip -o -q +ms:.*median ([0-9]+).*/\1/p' "$results/unzip.txt")
  what=$(sed -nE 's/^archive: ([0-9]+) entries, ([0-9]+) MB unpacked.*/extraction, \1 entries, \2 MB/p' "$results/unzip.txt")
  row "$what" "ZipExtractor $qx ms" "unzip -o $uz ms" "$(ratio "$qx" "$uz")"
fi
if [ -f "$results/unzip_folder.txt" ]; then
  # One block per size: "archive: 4000 files in one folder ...", then the
  # ZipExtractor and unzip lines with their medians.
  files=""; qx=""
  while IFS= read -r line; do
    case "$line" in
      archive:*) files=$(sed -E 's/^archive: ([0-9]+) files.*/\1/' <<<"$line") ;;
      "ZipExtractor ms:"*) qx=$(sed -E 's/.*median ([0-9]+).*/\1/' <<<"$line") ;;
      "unzip -o -q"*)
        uz=$(sed -E 's/.*median ([0-9]+).*/\1/' <<<"$line")
        row "extraction, $files files, one folder, c:\\" "ZipExtractor $qx ms" "unzip -o $uz ms" "$(ratio "$qx" "$uz")" ;;
    esac
  done <"$results/unzip_folder.txt"
fi
if [ -f "$results/ui.txt" ]; then
  read -r _ _ qx ref unit < <(grep '^figure start ' "$results/ui.txt") &&
    row "start to window shown" "qx_update $qx $unit" "bare Qt window $ref $unit" "$(ratio "$qx" "$ref")"
  read -r _ _ qx ref unit < <(grep '^figure start_cpu ' "$results/ui.txt") &&
    row "start to window shown, CPU time" "qx_update $qx $unit" "bare Qt window $ref $unit" "$(ratio "$qx" "$ref")"
  read -r _ _ qx ref unit < <(grep '^figure start_text ' "$results/ui.txt") &&
    row "start to window shown" "qx_update $qx $unit" "bare Qt window + text $ref $unit" "$(ratio "$qx" "$ref")"
  read -r _ _ qx ref unit < <(grep '^figure start_text_cpu ' "$results/ui.txt") &&
    row "start to window shown, CPU time" "qx_update $qx $unit" "bare Qt window + text $ref $unit" "$(ratio "$qx" "$ref")"
  # What one line of text costs the bare window: the least any window that
  # shows text pays above the bare reference (the font configuration, a font).
  read -r _ _ _ bare unit < <(grep '^figure start ' "$results/ui.txt") &&
    read -r _ _ _ text _ < <(grep '^figure start_text ' "$results/ui.txt") &&
    row "bare window + text, for comparison" "+ text $text $unit" "bare Qt window $bare $unit" "$(ratio "$text" "$bare")"
  read -r _ _ _ bare unit < <(grep '^figure start_cpu ' "$results/ui.txt") &&
    read -r _ _ _ text _ < <(grep '^figure start_text_cpu ' "$results/ui.txt") &&
    row "bare window + text, for comparison, CPU" "+ text $text $unit" "bare Qt window $bare $unit" "$(ratio "$text" "$bare")"
  read -r _ _ qx ref unit < <(grep '^figure memory' "$results/ui.txt") &&
    row "memory (RSS) idle in the tray" "qx_update $qx $unit" "bare Qt tray $ref $unit" "$(ratio "$qx" "$ref")"
  read -r _ _ qx ref unit < <(grep '^figure cpu' "$results/ui.txt") &&
    row "CPU idle in the tray over ${IDLE:-60} s (% of a core)" "qx_update $qx" "bare Qt tray $ref" "$(ratio "$qx" "$ref")"
fi
if [ -f "$results/input.txt" ]; then
  # "figure <input> <utility s> <utility MB> <reference s> <reference MB>"
  while read -r _ name qs qmb rs rmb; do
    case "$name" in
      memo-*) ref="memo with one line" ;;
      *) ref="wc -l of the file" ;;
    esac
    row "$name, oversized: time" "$qs s" "$ref $rs s" "$(ratio "$qs" "$rs")"
    row "$name, oversized: peak memory" "$qmb MB" "$ref $rmb MB" "$(ratio "$qmb" "$rmb")"
  done < <(grep '^figure' "$results/input.txt")
fi
exit "$status"
