#!/usr/bin/env bash
# Builds the unpacking benchmark natively and runs it: bench/run.sh [folder] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target bench_unzip
build/native/bench/bench_unzip "$@"
