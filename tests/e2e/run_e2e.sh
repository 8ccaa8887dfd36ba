#!/usr/bin/env bash
# Runs the installer's real window under Wine through the driver, one scenario at a time.
#   run_e2e.sh <KavroSetup.exe> <kavro_driver.exe>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

cleanup() {
  end_wine
  [ -n "${WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

start_xvfb || exit 1
make_prefix
register_sample_hosts
installer=$(winpath "$1")
driver=$2
failed=0

scenario() {
  if ! timeout 120 "$WINE" "$driver" "$@" "$installer" ${DPI_ARG:-}; then
    echo "scenario $1 failed" >&2
    failed=1
  fi
}

scenario geometry
for s in hosts install_all untick_one uninstall guard_ok guard_cancel unwritable_record; do scenario "$s"; done

# A host whose ConfigDir is not text fails the start.
wine_reg add 'HKLM\SOFTWARE\Corel\CorelDRAW\16.0' /v ConfigDir /t REG_DWORD /d 1 /reg:32 /f
scenario failed_start
wine_reg delete 'HKLM\SOFTWARE\Corel\CorelDRAW\16.0' /reg:32 /f

set_dpi 144
DPI_ARG=144 scenario geometry

exit $failed
