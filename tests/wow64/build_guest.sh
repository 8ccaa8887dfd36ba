#!/usr/bin/env bash
# Builds the emulated machine that runs the 32-bit installer as a WOW64 process:
# a Debian 12 amd64 root with i386 multiarch and 32- and 64-bit Wine, packed into
# an ext4 image, plus the guest's kernel and a small initramfs beside it.
#   build_guest.sh <out dir>     (writes root.img, vmlinuz, initrd.img)
# Everything comes from the Debian mirror the host's apt uses. Needs root.
set -euo pipefail
out=$1
mkdir -p "$out"
root="$out/root"
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
mirror=${mirror:-http://deb.debian.org/debian}

unmount_all() {
  local m
  for m in dev/pts dev proc sys; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  return 0
}
trap unmount_all EXIT
# Told to stop (run_wow64.sh stop-guest), it still unmounts on its way out.
trap 'exit 143' TERM INT

# A root left mounted by an earlier, killed build must not take the host's /dev with it.
unmount_all
rm -rf --one-file-system "$root"
# minbase: no init system; the guest's PID 1 is our own script.
timeout 1200 debootstrap --variant=minbase --arch=amd64 bookworm "$root" "$mirror"

mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

# Nothing needs to survive a crash of the build: skip fsync, docs and man pages.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
cat >"$root/etc/dpkg/dpkg.cfg.d/slim" <<'EOF'
path-exclude /usr/share/doc/*
path-exclude /usr/share/man/*
path-exclude /usr/share/info/*
EOF
# Only the drivers that reach the root disk and the shared folder: a 6 MB initrd.
mkdir -p "$root/etc/initramfs-tools/conf.d"
echo MODULES=list >"$root/etc/initramfs-tools/conf.d/modules-list"
printf '%s\n' virtio_pci virtio_blk ext4 9p 9pnet_virtio >"$root/etc/initramfs-tools/modules"
printf 'deb %s bookworm main\n' "$mirror" >"$root/etc/apt/sources.list"
echo 'zh_CN.UTF-8 UTF-8' >"$root/etc/locale.gen"
echo 'en_US.UTF-8 UTF-8' >>"$root/etc/locale.gen"

in_root() { timeout 1800 chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
in_root dpkg --add-architecture i386
in_root apt-get update -qq
# The i386 packages' maintainer scripts cannot run 32-bit code on this host
# (glib's module cache step fails with "Exec format error"); nothing the tests
# use depends on them, so a failed configure step is accepted and checked below.
in_root apt-get install -y -qq --no-install-recommends \
  linux-image-amd64 initramfs-tools kmod \
  wine wine32:i386 wine64 libwine:i386 \
  xvfb xauth xkb-data x11-xkb-utils fonts-wqy-microhei locales procps \
  >"$out/apt.log" 2>&1 || {
  echo "apt-get reported errors (expected for i386 maintainer scripts):" >&2
  grep -E '^(E:|dpkg: error)' "$out/apt.log" >&2 || true
  in_root dpkg --configure -a >>"$out/apt.log" 2>&1 || true
}
in_root locale-gen >/dev/null
in_root apt-get clean

for f in usr/lib/wine/wine usr/lib/wine/wine64 usr/bin/Xvfb usr/bin/xkbcomp; do
  [ -x "$root/$f" ] || { echo "guest lacks /$f; see $out/apt.log" >&2; exit 1; }
done
cp "$(ls "$root"/boot/vmlinuz-* | tail -n1)" "$out/vmlinuz"
cp "$(ls "$root"/boot/initrd.img-* | tail -n1)" "$out/initrd.img"

# PID 1 of the guest: mounts the host's share and hands over to the run script there.
cat >"$root/sbin/kavro-init" <<'EOF'
#!/bin/sh
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mkdir -p /share
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 share /share
if [ -x /share/guest_run.sh ]; then /share/guest_run.sh; else echo "no /share/guest_run.sh"; fi
sync
echo o >/proc/sysrq-trigger
sleep 60
EOF
chmod 755 "$root/sbin/kavro-init"
echo kavro-guest >"$root/etc/hostname"

unmount_all
# Room for two Wine prefixes (1.3 GB each) beside the system; the image is sparse.
rm -f "$out/root.img"
mke2fs -q -t ext4 -d "$root" -L kavro-root "$out/root.img" 10G
rm -rf --one-file-system "$root"
