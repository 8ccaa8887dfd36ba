#!/usr/bin/env bash
# Keeps the release installer small: the exe less its payload (RCDATA
# "INSTALL", which kavro-pack put in) must stay under 200 KiB.
set -euo pipefail
exe=${1:-build/win32/app/win32/KavroSetup.exe}
limit=$((200 * 1024))

if [[ ! -f $exe ]]; then
  echo "check-size: $exe not found; build the win32 preset first" >&2
  exit 2
fi
total=$(stat -c %s "$exe")
payload=$(wrestool -x --raw --type=10 --name=INSTALL "$exe" | wc -c)
if [[ $payload -eq 0 ]]; then
  echo "check-size: $exe carries no payload" >&2
  exit 2
fi
size=$((total - payload))
tenths=$((size * 10 / 1024))
echo "check-size: $size bytes ($((tenths / 10)).$((tenths % 10)) KiB) without its payload of $payload bytes; limit $limit"
if [[ $size -ge $limit ]]; then
  echo "check-size: the installer has grown past 200 KiB without its payload" >&2
  exit 1
fi
