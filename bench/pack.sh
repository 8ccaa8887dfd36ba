#!/usr/bin/env bash
# kavro-pack build against `zip -r -6` of the same folder, and its peak memory.
# Figures, not a test:  bench/pack.sh [megabytes, default 256]
# The package is half text-like data that deflates well and half noise that
# does not, in 4 MiB files, like a plug-in with its resources and media.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-256}
cmake --preset native >/dev/null
cmake --build --preset native --target kavro-pack kavro_test_stubs >/dev/null
pack=$PWD/build/native/tools/kavro-pack/kavro-pack
stub=$PWD/build/native/tests/pack/stubs/stub.exe
work=$(mktemp -d /tmp/kavro-pack-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# make_package <folder> <megabytes>
make_package() {
  local dir=$1 files=$(($2 / 4))
  mkdir -p "$dir/32" "$dir/media"
  printf '\xff\xfe' >"$dir/install.ini"
  printf '[支持]\r\nX4=1\r\n[X4]\r\n文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n' | iconv -f UTF-8 -t UTF-16LE >>"$dir/install.ini"
  head -c 3145728 /dev/urandom | base64 -w 0 >"$dir/32/1.cpg"
  for i in $(seq 2 "$files"); do
    if [ $((i % 2)) = 0 ]; then
      head -c 4194304 /dev/urandom >"$dir/media/noise$i.bin"
    else
      head -c 3145728 /dev/urandom | base64 -w 0 >"$dir/media/text$i.txt"
    fi
  done
}

# peak <command...>: runs it, prints "seconds peak-KiB"
peak() { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1; }

make_package "$work/pkg" "$size"
make_package "$work/small" 32
cat "$work"/pkg/*/* >/dev/null  # both tools read from the page cache

read -r zip_s zip_kib < <(peak sh -c "cd '$work/pkg' && zip -r -6 -q '$work/p.zip' ." )
read -r pack_s pack_kib < <(peak sh -c "'$pack' build '$work/pkg' -o '$work/Setup.exe' --stub '$stub' 2>/dev/null")
read -r _ small_kib < <(peak sh -c "'$pack' build '$work/small' -o '$work/Small.exe' --stub '$stub' 2>/dev/null")

echo "package: ${size} MiB in $(find "$work/pkg" -type f | wc -l) files"
echo "zip -r -6:        ${zip_s} s, $(stat -c %s "$work/p.zip") bytes, peak ${zip_kib} KiB"
echo "kavro-pack build: ${pack_s} s, $(stat -c %s "$work/Setup.exe") bytes, peak ${pack_kib} KiB"
awk -v p="$pack_s" -v z="$zip_s" 'BEGIN { printf "time ratio kavro-pack / zip: %.2fx (goal <= 1.00x)\n", p / z }'
echo "kavro-pack peak memory on a 32 MiB package: ${small_kib} KiB (the same whatever the size)"
