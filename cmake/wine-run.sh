#!/usr/bin/env bash
# Runs a Windows test program under 64-bit Wine in a throwaway prefix, bounded in time.
set -u
prefix=$(mktemp -d /tmp/kavro-wine.XXXXXX)
trap 'WINEPREFIX=$prefix timeout 20 /usr/lib/wine/wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout "${KAVRO_WINE_TIMEOUT:-600}" /usr/lib/wine/wine64 "$@"
