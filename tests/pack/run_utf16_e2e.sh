#!/usr/bin/env bash
# An installer made by kavro-pack on Linux, run under Wine on code page 1252:
# its install.ini, converted to UTF-16, offers the editions there, and
# installing copies the new package's plug-ins, not the stub's.
#   run_utf16_e2e.sh <kavro-pack for this machine> <KavroSetup.exe> <kavro_driver.exe> <sample package folder>
set -u
pack=$1
stub=$2
driver=$3
sample=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/wine_env.sh"
# Western Windows: the ANSI code page is 1252, where GBK text reads as something else.
{ export LC_ALL=C.UTF-8; } 2>/dev/null

work=$(mktemp -d /tmp/kavro-pack-e2e.XXXXXX)
cleanup() {
  end_wine
  [ -n "${WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The sample package with plug-ins of its own; its install.ini is GBK text.
cp -r "$sample" "$work/pkg"
{ echo "kavro-pack 32-bit plug-in"; head -c 4096 /dev/urandom; } >"$work/pkg/32/1.cpg"
{ echo "kavro-pack 64-bit plug-in"; head -c 4096 /dev/urandom; } >"$work/pkg/64/1.cpg"
timeout 60 "$pack" build "$work/pkg" -o "$work/Setup.exe" --stub "$stub" >/dev/null 2>&1 || { echo "FAIL: build" >&2; exit 1; }
cmp -s <(wrestool -x --raw --type=10 --name=INSTALL "$stub") <(wrestool -x --raw --type=10 --name=INSTALL "$work/Setup.exe") &&
  fail "the installer carries the stub's own package"

start_xvfb || exit 1
make_prefix
register_sample_hosts
setup=$(winpath "$work/Setup.exe")
for s in hosts install_all; do
  timeout 120 "$WINE" "$driver" "$s" "$setup" || fail "scenario $s with the UTF-16 package"
done
drive=$WINEPREFIX/drive_c/Corel
cmp -s "$drive/X4/Draw/Plugins/Pelmo.cpg" "$work/pkg/32/1.cpg" || fail "X4 did not get the new 32-bit plug-in"
cmp -s "$drive/X8_64/Draw/Plugins64/Pelmo.cpg" "$work/pkg/64/1.cpg" || fail "X8 64 did not get the new 64-bit plug-in"

# The control: the stub's GBK package offers nothing on this code page.
timeout 120 "$WINE" "$driver" hosts "$(winpath "$stub")" >/dev/null 2>&1 &&
  fail "the GBK package offered its editions on code page 1252, so this run proves nothing"

exit $failed
