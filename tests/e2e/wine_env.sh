# Shared by the end-to-end test and scripts/run.sh: a throwaway Wine prefix on
# a display of its own, with CorelDRAW hosts registered in both registry views.
# Source it; every command is bounded in time.

WINE=${KAVRO_WINE:-/usr/lib/wine/wine64}
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The package configuration is GBK text: the installer reads it in the ANSI code page 936.
# Wine also maps Windows file names to Linux ones through this UTF-8 locale.
{ export LC_ALL=zh_CN.UTF-8; } 2>/dev/null
# The Windows user has a Chinese name, as many of the installer's users do: the
# temporary and application-data folders then have Chinese paths.
export USER=张三 LOGNAME=张三

# Starts Xvfb on the first free display number and exports DISPLAY.
start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

# A fresh prefix with fonts that have Chinese glyphs standing in for Windows' own.
make_prefix() {
  WINEPREFIX=$(mktemp -d /tmp/kavro-e2e.XXXXXX)
  export WINEPREFIX
  timeout 120 "$WINE" wineboot --init >/dev/null 2>&1
  local reg="$WINEPREFIX/fonts.reg"
  {
    printf '\xff\xfe'
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n"MS UI Gothic"="WenQuanYi Micro Hei"\r\n' |
      iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  timeout 60 "$WINE" regedit /S "$(winpath "$reg")" >/dev/null 2>&1
}

winpath() { echo "Z:${1//\//\\}"; }

wine_reg() { timeout 60 "$WINE" reg "$@" >/dev/null 2>&1; }

# register_host <subkey> <64|32> <ConfigDir>
register_host() {
  wine_reg add "HKLM\\SOFTWARE\\Corel\\CorelDRAW\\$1" /v ConfigDir /t REG_SZ /d "$3" "/reg:$2" /f
}

# The sample hosts: X4 in both views (the 64-bit view's wins), X5, X7 and X8
# 32-bit, X8 and 2018 64-bit.
register_sample_hosts() {
  register_host 14.0 64 'C:\Corel\X4\Config'
  register_host 14.0 32 'C:\Corel\X4old\Config'
  register_host 15.0 32 'C:\Corel\X5\Config'
  register_host 17.0 32 'C:\Corel\X7_32\Config'
  register_host 18.0 32 'C:\Corel\X8_32\Config'
  register_host 18.0 64 'C:\Corel\X8_64\Config'
  register_host 20.0 64 'C:\Corel\2018_64\Config'
}

set_dpi() {
  wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f
  timeout 20 "$WINESERVER" -k >/dev/null 2>&1
  timeout 20 "$WINESERVER" -w >/dev/null 2>&1
}

end_wine() {
  [ -n "${WINEPREFIX:-}" ] && timeout 20 "$WINESERVER" -k >/dev/null 2>&1
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  return 0
}
