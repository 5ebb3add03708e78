#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (with the core, update and install
# layers their parsers live in) and runs each for a while. No parser here
# reaches libcurl or libzip: the system's serve, rather than a third build
# of the lean ones.
#   scripts/fuzz.sh [seconds-per-target]   (default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-20}
build=${QX_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_BUILD_UI=OFF \
  -DQX_SYSTEM_CURL=ON -DQX_SYSTEM_LIBZIP=ON >/dev/null
ninja -C "$build" $(cd "$root/tests/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')

status=0
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  work=$(mktemp -d)
  # Start from the committed corpus, never writing back into the repository.
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then cp -r "$root/tests/fuzz/corpus/$name/." "$work/"; fi
  echo "== $name: ${secs}s"
  if ! "$build/tests/fuzz/$name" -max_total_time="$secs" -print_final_stats=1 \
       -rss_limit_mb=2048 -max_len=65536 "$work" 2>"$work.log"; then
    tail -40 "$work.log"; status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$work.log" || tail -3 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
exit $status
