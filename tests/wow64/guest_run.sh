#!/bin/bash
# Runs inside the emulated machine, from the host's shared folder (/share):
# the WOW64 scenario, the i686 unit test programs and the end-to-end test of
# the i686 release exe, all as 32-bit processes under 64-bit Wine.
# Writes /share/out/guest.log, one log per test, /share/out/results,
# /share/out/stages (seconds per stage) and /share/out/status (0 = all passed).
set -u
share=/share
out=$share/out
mkdir -p "$out"
exec >"$out/guest.log" 2>&1

export PATH=$share/shim:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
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
stage_name=
stage() {  # stage <name>: ends the running stage, noting its seconds, and starts the next
  local now
  now=$(date +%s)
  [ -z "$stage_name" ] || echo "$stage_name $((now - stage_start))" >>"$out/stages"
  stage_name=$1
  stage_start=$now
  stamp "stage $1"
}
: >"$out/results"
: >"$out/stages"
echo "up $(date +%s)" >>"$out/stages"
stamp "guest up: $(nproc) cpus, $(uname -r)"

# Debian's own `wine` command: the 32-bit loader, which hands 64-bit programs to wine64.
# Started through wine64, a 32-bit program fails to load its kernel32.dll.
export KAVRO_WINE=/usr/lib/wine/wine
# The same user (a Chinese name) and end-to-end locale as on the host.
source "$share/e2e/wine_env.sh"
# The programs run from the guest's own disk: Wine maps executables into memory,
# and pages of a large exe mapped over the 9p share read back as zeros.
rm -rf /root/bin && cp -r "$share/bin" /root/bin
# Files of the host's build tree that test programs name by their absolute path.
[ -d "$share/abs" ] && cp -a "$share/abs/." /
release=/root/bin/KavroSetup.exe
driver=/root/bin/kavro_driver.exe
payloads=/root/bin/payloads

# Making a prefix costs minutes here: it is made once, and every later prefix
# (the end-to-end test makes its own, as on the host) starts as a copy of it.
stage prefix
export KAVRO_PREFIX_TEMPLATE=/root/prefix-template
export WINEPREFIX=$KAVRO_PREFIX_TEMPLATE
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
timeout 150 "$WINE" wineboot --init >"$out/wineboot.log" 2>&1
# The waiting process may give up before wineboot ends; the files tell whether it made the prefix.
[ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]
result prefix $?
[ "$failed" -eq 0 ] || { echo "$failed" >"$out/status"; exit 0; }
# One prefix, a copy of the fresh one, for the WOW64 scenario and the unit tests.
export WINEPREFIX=/root/prefix
mkdir -p "$WINEPREFIX" && timeout 60 "$WINE" wineboot --init

# A record is UTF-16 with a byte-order mark, or text in the ANSI code page 936.
show_text() {
  if [ "$(head -c2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$1"
  else
    iconv -f GBK -t UTF-8 "$1"
  fi | tr -d '\r'
}

stage "WOW64 scenario"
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

stage "unit tests"
for exe in /root/bin/tests/*/test_*.exe; do
  name=unit_$(basename "$exe" .exe)
  # In the locale the host's ctest gives them (cmake/wine-run.sh): code page 1252.
  (cd "$(dirname "$exe")" && LC_ALL=en_US.UTF-8 timeout 150 "$WINE" "$exe" >"$out/$name.log" 2>&1)
  result "$name" $?
  grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$out/$name.log" | sed "s/^/  $name: /"
done
timeout 20 "$WINESERVER" -k

stage "end-to-end test"
unset WINEPREFIX
bash "$share/e2e/run_e2e.sh" "$release" "$driver" \
  "$payloads/names_cp437.zip" "$payloads/names_utf8.zip" "$payloads/confined.zip" >"$out/e2e.log" 2>&1
result e2e $?
cat "$out/e2e.log"

stage done
echo "$failed" >"$out/status"
