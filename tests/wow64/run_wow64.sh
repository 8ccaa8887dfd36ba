#!/usr/bin/env bash
# Runs the 32-bit release installer and the i686 test programs as WOW64
# processes: this machine cannot execute 32-bit code, so a full-system emulator
# (QEMU with TCG) boots a 64-bit Debian guest with 32- and 64-bit Wine, once,
# and runs tests/wow64/guest_run.sh there. Prints the guest's log and results;
# exits non-zero when anything failed or the guest did not finish in time.
#   KAVRO_WOW64_LIMIT   seconds the guest may run (default 3600); then it is killed
#                       and its serial log printed
# The guest image is rebuilt when build_guest.sh is newer than it.
set -uo pipefail
cd "$(dirname "$0")/../.."
here=tests/wow64
work=build/wow64
limit=${KAVRO_WOW64_LIMIT:-3600}
stamp() { echo "[$(date -u +%H:%M:%S) $(date +%s)] $*"; }

bash scripts/install-deps.sh || exit 1

stamp "stage build: i686 release exe and i686 test programs"
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j2 >/dev/null || exit 1
# The release preset builds no tests; the same sources with the tests, for the same target.
cmake -S . -B "$work/tests" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/$here/i686-posix.cmake" >/dev/null &&
  cmake --build "$work/tests" -j2 >/dev/null || exit 1

guest=$work/guest
if [ ! -s "$guest/root.img" ] || [ "$here/build_guest.sh" -nt "$guest/root.img" ]; then
  stamp "stage guest build"
  bash "$here/build_guest.sh" "$guest" || { echo "building the guest failed" >&2; exit 1; }
fi
stamp "stage guest build: done"

# The shared folder: the run script, the shared end-to-end scripts, the programs.
share=$work/share
rm -rf "$share"
mkdir -p "$share/bin/tests" "$share/e2e" "$share/out"
cp "$here/guest_run.sh" "$share/"
cp -r "$here/shim" "$share/"
cp tests/e2e/run_e2e.sh tests/e2e/wine_env.sh "$share/e2e/"
cp build/win32/app/win32/KavroSetup.exe "$share/bin/"
cp "$work/tests/tests/e2e/kavro_driver.exe" "$work/tests/tests/wow64/kavro_wow64_probe.exe" "$share/bin/"
for dir in "$work"/tests/tests/*/; do
  ls "$dir"*.exe >/dev/null 2>&1 || continue
  name=$(basename "$dir")
  [ "$name" = e2e ] || [ "$name" = wow64 ] && continue
  mkdir -p "$share/bin/tests/$name" && cp "$dir"*.exe "$share/bin/tests/$name/"
done

stamp "stage boot: starting the guest (limit ${limit}s)"
serial=$work/serial.log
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
stamp "stage done: guest ended (qemu exit $qemu_status)"

cat "$share/out/guest.log" 2>/dev/null
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
  echo "the guest did not finish within ${limit}s; its serial log:" >&2
  tail -n 100 "$serial" >&2
  exit 1
fi
if [ ! -s "$share/out/status" ]; then
  echo "the guest ended without a result; its serial log:" >&2
  tail -n 100 "$serial" >&2
  exit 1
fi
echo "results (logs in $share/out):"
cat "$share/out/results"
[ "$(cat "$share/out/status")" = 0 ]
