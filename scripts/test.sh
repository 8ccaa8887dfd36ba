#!/usr/bin/env bash
# Builds all three presets and runs every test: natively, natively under the
# address and undefined-behaviour sanitizers, and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in native asan win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
bash scripts/check-imports.sh build/win32/app/win32/KavroSetup.exe
bash scripts/check-size.sh build/win32/app/win32/KavroSetup.exe
ctest --preset native -j2
ctest --preset asan -j2
ctest --preset win64
