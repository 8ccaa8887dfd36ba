#!/usr/bin/env bash
# Runs the 32-bit release installer and the i686 test programs as WOW64
# processes: this machine cannot execute 32-bit code, so a full-system emulator
# (QEMU with TCG) boots a 64-bit Debian guest with 32- and 64-bit Wine, once,
# and runs tests/wow64/guest_run.sh there. Prints the guest's log, the results,
# the wall time of each stage and the line where the 32-bit process reports
# WOW64; exits non-zero when anything failed or did not finish in time.
#   run_wow64.sh                  builds what is missing, boots the guest, runs the tests
#   run_wow64.sh start-guest      starts building the guest in the background (it is
#                                 network- and disk-bound) and returns; the next run waits for it
#   run_wow64.sh stop-guest       ends a background build that is still going
#   KAVRO_WOW64_LIMIT        seconds the guest may run (default 2700); then it is killed
#                            and its serial log printed
#   KAVRO_WOW64_BUILD_LIMIT  seconds a guest build may take (default 2400)
# The guest image is rebuilt when build_guest.sh is newer than it.
set -uo pipefail
cd "$(dirname "$0")/../.."
here=tests/wow64
work=build/wow64
guest=$work/guest
limit=${KAVRO_WOW64_LIMIT:-2700}
build_limit=${KAVRO_WOW64_BUILD_LIMIT:-2400}
background=$work/guest-build
stamp() { echo "[$(date -u +%H:%M:%S) $(date +%s)] $*"; }
stages=()
note_stage() { stages+=("$(printf '%-28s %5d s' "$1" "$2")"); }

# The build runs in a session of its own, so that stop-guest can end all of it;
# build_guest.sh unmounts what it mounted when it is told to stop.
start_guest() {
  mkdir -p "$work"
  rm -f "$background.result"
  setsid bash -c 'start=$(date +%s)
    timeout --kill-after=30 "$3" bash "$0" "$1"
    echo "$? $start $(date +%s)" >"$2.tmp" && mv "$2.tmp" "$2"' \
    "$here/build_guest.sh" "$guest" "$background.result" "$build_limit" \
    >"$background.log" 2>&1 </dev/null &
  echo $! >"$background.pid"
}

stop_guest() {
  [ -f "$background.pid" ] || return 0
  local pid
  pid=$(cat "$background.pid")
  rm -f "$background.pid"
  kill -0 "$pid" 2>/dev/null || return 0
  # By session: timeout and debootstrap put their children in process groups of their own.
  pkill -TERM -s "$pid"
  for _ in $(seq 60); do pgrep -s "$pid" >/dev/null || return 0; sleep 1; done
  pkill -KILL -s "$pid"
  return 0
}

# Waits, bounded, for a build started by start-guest; prints its log when it failed.
wait_guest() {
  local pid waited=0
  pid=$(cat "$background.pid")
  while [ ! -s "$background.result" ] && kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$build_limit" ]; do
    sleep 5
    waited=$((waited + 5))
  done
  if [ ! -s "$background.result" ]; then
    stop_guest
    echo "the background guest build did not finish; its log:" >&2
    tail -n 60 "$background.log" >&2
    return 1
  fi
  rm -f "$background.pid"
  local status start end
  read -r status start end <"$background.result"
  note_stage "guest build (background)" $((end - start))
  stamp "stage guest build: ended in the background after $((end - start)) s, status $status"
  [ "$status" -eq 0 ] && return 0
  echo "building the guest failed; its log:" >&2
  tail -n 60 "$background.log" >&2
  return 1
}

case "${1:-}" in
  start-guest) start_guest; exit 0 ;;
  stop-guest) stop_guest; exit 0 ;;
  "") ;;
  *) echo "usage: $0 [start-guest|stop-guest]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh || exit 1

stamp "stage build: i686 release exe and i686 test programs"
t0=$(date +%s)
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j2 >/dev/null || exit 1
# The release preset builds no tests; the same sources with the tests, for the same target.
cmake -S . -B "$work/tests" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/$here/i686-posix.cmake" >/dev/null &&
  cmake --build "$work/tests" -j2 >/dev/null || exit 1
note_stage "i686 build" $(($(date +%s) - t0))

if [ -f "$background.pid" ]; then
  wait_guest || exit 1
elif [ ! -s "$guest/root.img" ] || [ "$here/build_guest.sh" -nt "$guest/root.img" ]; then
  stamp "stage guest build"
  t0=$(date +%s)
  timeout --kill-after=30 "$build_limit" bash "$here/build_guest.sh" "$guest" ||
    { echo "building the guest failed" >&2; exit 1; }
  note_stage "guest build" $(($(date +%s) - t0))
fi
stamp "stage guest build: done"

# The shared folder: the run script, the shared end-to-end scripts, the programs.
tests=$work/tests/tests
share=$work/share
rm -rf "$share"
mkdir -p "$share/bin/tests" "$share/bin/payloads" "$share/e2e" "$share/out"
cp "$here/guest_run.sh" "$share/"
cp -r "$here/shim" "$share/"
cp tests/e2e/run_e2e.sh tests/e2e/wine_env.sh "$share/e2e/"
cp build/win32/app/win32/KavroSetup.exe "$share/bin/"
cp "$tests/e2e/kavro_driver.exe" "$tests/wow64/kavro_wow64_probe.exe" "$share/bin/"
cp "$tests"/e2e/*.zip "$share/bin/payloads/"
for dir in "$tests"/*/; do
  ls "$dir"*.exe >/dev/null 2>&1 || continue
  name=$(basename "$dir")
  [ "$name" = e2e ] || [ "$name" = wow64 ] && continue
  mkdir -p "$share/bin/tests/$name" && cp "$dir"*.exe "$share/bin/tests/$name/"
done
# Test data the programs name by its absolute path in this build tree (through drive Z:).
for data in "$tests/package/other_writers" "$tests/pack/stubs"; do
  [ -d "$data" ] || continue
  mkdir -p "$share/abs$PWD/$(dirname "$data")"
  cp -r "$data" "$share/abs$PWD/$(dirname "$data")/"
done

stamp "stage boot: starting the guest (limit ${limit}s)"
serial=$work/serial.log
boot=$(date +%s)
# TCG: the host runs no 32-bit code. smap/la57 off: with them QEMU 7.2's TCG
# crashes the guest kernel as soon as Wine starts. The disk is a throwaway
# snapshot, so the image stays clean for the next run.
timeout --kill-after=10 "$limit" qemu-system-x86_64 \
  -accel tcg,thread=multi -cpu max,smap=off,la57=off -smp 2 -m 3072 \
  -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw rootfstype=ext4 init=/sbin/kavro-init panic=-1 quiet" \
  -drive "file=$guest/root.img,format=raw,if=virtio,snapshot=on" \
  -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
  -display none -monitor none -serial "file:$serial" -no-reboot
qemu_status=$?
ended=$(date +%s)
stamp "stage done: guest ended (qemu exit $qemu_status)"

out=$share/out
cat "$out/guest.log" 2>/dev/null
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
  echo "the guest did not finish within ${limit}s; its serial log:" >&2
  tail -n 100 "$serial" >&2
  exit 1
fi
if [ ! -s "$out/status" ]; then
  echo "the guest ended without a result; its serial log:" >&2
  tail -n 100 "$serial" >&2
  exit 1
fi

# The guest notes when it came up and how long each of its stages took.
last=$boot
while read -r line; do
  name=${line% *} seconds=${line##* }
  if [ "$name" = up ]; then
    note_stage "boot" $((seconds - boot))
    last=$seconds
  else
    note_stage "$name" "$seconds"
    last=$((last + seconds))
  fi
done <"$out/stages"
note_stage "shutdown" $((ended - last))
note_stage "guest in all" $((ended - boot))

echo "results (logs in $out):"
cat "$out/results"
echo "wall time per stage:"
printf '  %s\n' "${stages[@]}"
echo "the 32-bit process on WOW64:"
grep -m1 'IsWow64Process: TRUE' "$out/guest.log" | sed 's/^/  /'
grep -m1 'IsWin64 answered true through IsWow64Process' "$out/guest.log" | sed 's/^/  /' ||
  echo "  no line shows IsWin64 answered through IsWow64Process" >&2
[ "$(cat "$out/status")" = 0 ]
