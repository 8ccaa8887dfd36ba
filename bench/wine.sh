#!/usr/bin/env bash
# The win64 KavroSetup.exe under Wine against yardsticks that do the least work,
# as ratios from one run of alternating rounds (medians):
#   bench/wine.sh [rounds, default 9]
#
# - start-to-window: the installer with its sample package against
#   bench_bare_window, the same window made by a program that does nothing else;
# - unpacking: the installer's extra time with a large package (230 MiB in, 150
#   MiB zipped) over the sample package, against the same difference for
#   bench_required_unpack, which writes the archive copy, reads it back through
#   the file, inflates, checks CRC-32 and writes each file;
# - small files: the extra time per file for a package with 3,000 tiny files;
# - memory: the installer's peak private memory with the sample and the large
#   package.
# "Shown" is the same for both windows: bench_launch polls until a visible
# top-level window of the process exists and the process waits for input.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
[ "$rounds" -ge 1 ] 2>/dev/null || { echo "usage: bench/wine.sh [rounds >= 1]" >&2; exit 2; }
bash scripts/install-deps.sh >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target KavroSetup bench_launch bench_bare_window bench_required_unpack >/dev/null

build=$PWD/build/win64
pack=$build/host/tools/kavro-pack/kavro-pack
sample=$build/app/sample_package/payload.zip
data=$build/bench-data
python3 bench/make_payloads.py "$sample" "$data"
# pack_into <stub> <output> <package.zip>: its warnings (files no plan uses) are expected.
pack_into() {
  "$pack" build "$3" --stub "$1" -o "$2" >/dev/null 2>&1 || "$pack" build "$3" --stub "$1" -o "$2"
}
for payload in sample large many; do
  zip=$data/$payload.zip
  [ "$payload" = sample ] && zip=$sample
  pack_into "$build/app/win32/KavroSetup.exe" "$data/setup-$payload.exe" "$zip"
  pack_into "$build/bench/bench_required_unpack.exe" "$data/yard-$payload.exe" "$zip"
done
cp "$build/bench/bench_bare_window.exe" "$data/bare.exe"

source tests/e2e/wine_env.sh
cleanup() {
  set +e  # end_wine's steps may fail harmlessly; each must still run
  end_wine
  [ -n "${WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
  return 0
}
trap cleanup EXIT
start_xvfb
make_prefix
register_sample_hosts
timeout 20 "$WINESERVER" -p >/dev/null 2>&1 || true
temp=$WINEPREFIX/drive_c/users/$USER/Temp
launcher=$build/bench/bench_launch.exe

# run <name> <window|exit> <exe>: one timed start, its figures appended to $results.
results=$(mktemp /tmp/kavro-bench-wine.XXXXXX)
run() {
  local figures
  figures=$(timeout 300 "$WINE" "$launcher" "$2" "$(winpath "$data/$3")") || {
    echo "bench: $1 failed" >&2
    exit 1
  }
  rm -rf "$temp/kavro-yard" "$temp/cpginstall"
  echo "$round $1 $figures" >>"$results"
}

# The two windows are started three times a round: they take a second where
# the rest take several, and vary the most on a busy machine.
order=(setup-sample:window bare:window yard-sample:exit setup-large:window yard-large:exit setup-sample:window
  bare:window setup-many:window yard-many:exit setup-sample:window bare:window)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 0 "$rounds"); do
  # Round 0 is untimed: it brings the programs and payloads into the page cache.
  # Every other round runs the programs in the reverse order.
  if [ $((round % 2)) = 1 ]; then
    sequence=("${order[@]}")
  else
    sequence=()
    for ((i = ${#order[@]} - 1; i >= 0; i--)); do sequence+=("${order[$i]}"); done
  fi
  for entry in "${sequence[@]}"; do
    name=${entry%%:*}
    run "$name" "${entry#*:}" "$name.exe"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/wine_report.py "$results" "$data"
rm -f "$results"
