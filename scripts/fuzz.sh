#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds each (default 60).
# Seeds come from fuzz/corpus/<target>/; new inputs go to a scratch folder so
# that the repository's seeds stay small. Findings are left as crash-* files
# in the scratch folder and end the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scratch=$(mktemp -d /tmp/kavro-fuzz.XXXXXX)
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  mkdir -p "$scratch/$name"
  echo "== $name ($seconds s)"
  if ! (cd "$scratch/$name" && timeout $((seconds + 60)) "$OLDPWD/build/fuzz/fuzz/fuzz_$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        . "$OLDPWD/$seeds" 2>&1 | grep -E '^(#[0-9]+ +DONE|Done|stat::|==[0-9]+==ERROR|SUMMARY)|cov:' | tail -n 8); then
    status=1
  fi
  if ls "$scratch/$name"/crash-* "$scratch/$name"/timeout-* "$scratch/$name"/leak-* >/dev/null 2>&1; then
    echo "findings kept in $scratch/$name"
    status=1
  fi
done
exit $status
