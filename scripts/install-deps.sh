#!/usr/bin/env bash
# Installs every Debian package that building and testing need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ zlib1g-dev googletest
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb xauth imagemagick fonts-wqy-microhei icoutils x11-utils
  clang libclang-rt-14-dev unzip libarchive-tools zip p7zip-full python3 time locales
)

# Wine maps Windows file names to Linux ones through the locale: without a
# generated UTF-8 locale no non-ASCII file name can be made under Wine.
locales=(zh_CN.UTF-8 en_US.UTF-8)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# locale -a spells them in lower case without the dash: zh_CN.utf8.
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
generate=no
for l in "${locales[@]}"; do
  wanted=$(echo "$l" | tr 'A-Z' 'a-z' | tr -d '-')
  grep -qx "$wanted" <<<"$have" && continue
  generate=yes
  grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null ||
    echo "$l UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
done
if [ "$generate" = yes ]; then
  echo "generating locales: ${locales[*]}" >&2
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
