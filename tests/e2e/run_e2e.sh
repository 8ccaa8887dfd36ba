#!/usr/bin/env bash
# Runs the installer's real window under Wine through the driver, one scenario at a time.
#   run_e2e.sh <KavroSetup.exe> <kavro_driver.exe> <names_cp437.zip> <names_utf8.zip> <confined.zip>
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

# scenario <name> [argument after the installer]
scenario() {
  if ! timeout 120 "$WINE" "$driver" "$1" "$installer" "${@:2}"; then
    echo "scenario $1 failed" >&2
    failed=1
  fi
}

scenario geometry
for s in hosts install_all untick_one uninstall guard_ok guard_cancel unwritable_record install_failures held_file \
  focus; do
  scenario "$s"
done
scenario names_cp437 "$(winpath "$3")"
scenario names_utf8 "$(winpath "$4")"

# What a program of the user can change without elevation steers nothing.
scenario tampered_record
scenario replaced_package_file
scenario confined_plan "$(winpath "$5")"

# X5's ConfigDir ends with a backslash; X7's folder has characters outside GBK.
register_host 15.0 32 'C:\Corel\X5\Config\'
register_host 17.0 32 'C:\Corel\Ωμέγα한글😀\Config'
scenario unusual_hosts
register_host 15.0 32 'C:\Corel\X5\Config'
register_host 17.0 32 'C:\Corel\X7_32\Config'

# A host whose ConfigDir is not text fails the start.
wine_reg add 'HKLM\SOFTWARE\Corel\CorelDRAW\16.0' /v ConfigDir /t REG_DWORD /d 1 /reg:32 /f
scenario failed_start
wine_reg delete 'HKLM\SOFTWARE\Corel\CorelDRAW\16.0' /reg:32 /f

set_dpi 144
scenario geometry 144

exit $failed
