#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, starting from the seeds
# kept in fuzz/corpus/TARGET/. New inputs go to a scratch folder, so the
# repository keeps only its small seeds; a crash leaves its input in
# BUILD/fuzz-artifacts/ and fails the run. A target may add options of its
# own in fuzz/TARGET.options (one line; lines starting with # are comments).
# usage: scripts/fuzz.sh BUILD SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  seeds="fuzz/corpus/$target"
  mkdir -p "$scratch/$target"
  extra=()
  if [ -f "fuzz/$target.options" ]; then
    read -r -a extra < <(grep -v '^#' "fuzz/$target.options")
  fi
  echo "== $target: $seconds s from $(find "$seeds" -type f 2>/dev/null | wc -l) seeds"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    "${extra[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$scratch/$target" "$seeds"
done
