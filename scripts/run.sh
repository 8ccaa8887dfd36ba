#!/usr/bin/env bash
# Builds the installer and starts it on its embedded sample package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
echo "built: build/native (logic and tests), build/win64 (tests under Wine), build/win32 (release)"
