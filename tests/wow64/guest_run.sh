#!/bin/bash
# Runs inside the emulated machine, from the host's shared folder (/share):
# the i686 unit test programs, the WOW64 scenario and the end-to-end test of the
# i686 release exe, all as 32-bit processes under 64-bit Wine.
# Writes /share/out/guest.log, one log per test and /share/out/status (0 = all passed).
set -u
share=/share
out=$share/out
mkdir -p "$out"
exec >"$out/guest.log" 2>&1

export PATH=$share/shim:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root LOGNAME=root
export KAVRO_WAIT_SCALE=${KAVRO_WAIT_SCALE:-6}
mountpoint -q /dev/shm || { mkdir -p /dev/shm && mount -t tmpfs shm /dev/shm; }
mountpoint -q /run || mount -t tmpfs run /run
stamp() { echo "[$(date -u +%H:%M:%S) $(date +%s)] $*"; }
failed=0
result() {  # result <name> <exit status>
  local verdict=PASS
  [ "$2" -eq 0 ] || { verdict="FAIL (exit $2)"; failed=1; }
  echo "$1 $verdict" >>"$out/results"
  stamp "$1: $verdict"
}
: >"$out/results"
stamp "stage boot: guest up, $(nproc) cpus, $(uname -r)"

# Debian's own `wine` command: the 32-bit loader, which hands 64-bit programs to wine64.
# Started through wine64, a 32-bit program fails to load its kernel32.dll.
export KAVRO_WINE=/usr/lib/wine/wine
source "$share/e2e/wine_env.sh"
# The programs run from the guest's own disk, as installed programs do: started
# from the 9p share, four of the i686 test programs crashed at their first instruction.
rm -rf /root/bin && cp -r "$share/bin" /root/bin
release=/root/bin/KavroSetup.exe
driver=/root/bin/kavro_driver.exe

# One prefix on the guest's disk for the unit tests and the WOW64 scenario;
# the end-to-end script makes its own, as it does on the host.
export WINEPREFIX=/root/prefix
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
stamp "stage prefix: wineboot --init"
timeout 150 "$WINE" wineboot --init >"$out/wineboot.log" 2>&1
# The waiting process may give up before wineboot ends; the files tell whether it made the prefix.
[ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]
result prefix $?
stamp "stage prefix: done"

# A record is UTF-16 with a byte-order mark, or text in the ANSI code page 936.
show_text() {
  if [ "$(head -c2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$1"
  else
    iconv -f GBK -t UTF-8 "$1"
  fi | tr -d '\r'
}

stamp "stage tests: WOW64 scenario"
start_xvfb
register_sample_hosts
(
  timeout 30 "$WINE" /root/bin/kavro_wow64_probe.exe
  probe=$?
  for s in install_all uninstall; do
    timeout 120 "$WINE" "$driver" "$s" "$(winpath "$release")"
    status=$?
    [ "$status" -eq 0 ] || probe=$status
    echo "after $s:"
    appdata="$WINEPREFIX/drive_c/users/$USER/AppData/Roaming/Kavro/settings"
    (cd "$WINEPREFIX/drive_c" && find Corel -type f | sort | sed 's/^/  file C:\\/; s/\//\\/g')
    if [ -f "$appdata/Pelmo.ini" ]; then
      echo "  record $appdata/Pelmo.ini:"
      show_text "$appdata/Pelmo.ini" | sed 's/^/    /'
    else
      echo "  no record"
    fi
  done
  exit "$probe"
) >"$out/wow64_scenario.log" 2>&1
result wow64_scenario $?
cat "$out/wow64_scenario.log"
end_wine
unset XVFB_PID
rm -f "$WINEPREFIX/.kavro-persistent"

stamp "stage tests: unit test programs"
for exe in /root/bin/tests/*/test_*.exe; do
  name=unit_$(basename "$exe" .exe)
  # In the locale ctest gives them on the host (no LC_ALL: code page 1252), not the end-to-end one.
  (cd "$(dirname "$exe")" && env -u LC_ALL timeout 150 "$WINE" "$exe" >"$out/$name.log" 2>&1)
  result "$name" $?
  grep -E '^\[  (PASSED|FAILED) ' "$out/$name.log" | sed "s/^/  $name: /"
done

stamp "stage tests: end-to-end test of the release exe"
unset WINEPREFIX
bash "$share/e2e/run_e2e.sh" "$release" "$driver" >"$out/e2e.log" 2>&1
result e2e $?
cat "$out/e2e.log"

stamp "stage done"
echo "$failed" >"$out/status"
