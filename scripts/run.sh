#!/usr/bin/env bash
# Builds the installer and starts it on its embedded sample package, in a
# throwaway Wine prefix where a few CorelDRAW editions are registered.
# With a display ($DISPLAY) the window opens there; without one it runs on a
# virtual display, a screenshot is saved (KAVRO_SCREENSHOT, default
# build/screenshot.png) and everything is ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
echo "built: build/native (logic and tests), build/win64 (tests under Wine), build/win32 (release)"
ls -l build/win32/app/win32/KavroSetup.exe

# The 32-bit release exe cannot run on this machine; the 64-bit build of the same sources can.
installer=$PWD/build/win64/app/win32/KavroSetup.exe
source tests/e2e/wine_env.sh
screenshot=${KAVRO_SCREENSHOT:-$PWD/build/screenshot.png}
interactive=${DISPLAY:+yes}
cleanup() {
  end_wine
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
[ -n "$interactive" ] || start_xvfb
make_prefix
register_sample_hosts

if [ -n "$interactive" ]; then
  echo "starting the installer on $DISPLAY; close its window to end"
  "$WINE" "$(winpath "$installer")"
  exit 0
fi

# Wine's virtual desktop draws the window frame, which Xvfb alone does not.
"$WINE" explorer /desktop=kavro,640x400 "$(winpath "$installer")" >/dev/null 2>&1 &
for _ in $(seq 60); do
  sleep 0.5
  xwininfo -root -tree 2>/dev/null | grep -q 'Kavro' && break
done
sleep 2
import -window root "$screenshot"
convert "$screenshot" -crop 640x400+0+0 +repage "$screenshot"
echo "screenshot: $screenshot"
