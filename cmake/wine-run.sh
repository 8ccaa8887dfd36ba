#!/usr/bin/env bash
# Runs a Windows test program under 64-bit Wine in a throwaway prefix, bounded in time.
# The prefix's user has a Chinese name, so the temporary and application-data
# folders the tests work in have Chinese paths, as on many users' machines. Wine
# maps those names to Linux file names through the UTF-8 locale; en_US keeps the
# ANSI code page at 1252, which the profile tests expect of a Western system.
set -u
prefix=$(mktemp -d /tmp/kavro-wine.XXXXXX)
trap 'WINEPREFIX=$prefix timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export USER=张三 LOGNAME=张三
{ export LC_ALL=en_US.UTF-8; } 2>/dev/null
timeout 120 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
timeout "${KAVRO_WINE_TIMEOUT:-600}" /usr/lib/wine/wine64 "$@"
