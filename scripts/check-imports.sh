#!/usr/bin/env bash
# Keeps DLL planting closed: every DLL the release installer imports must be
# one that Windows loads only from its own folder (a KnownDLL), never from
# the folder the installer was started in (Downloads, for a double click).
# A new import fails this check until it is judged and added below.
set -euo pipefail
exe=${1:-build/win32/app/win32/KavroSetup.exe}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 7
# and later, in lower case, and comctl32, which is not among them but which the
# manifest binds to the side-by-side version 6 that Windows takes from WinSxS.
allowed="advapi32.dll clbcatq.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll imagehlp.dll imm32.dll
kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ole32.dll oleaut32.dll psapi.dll rpcrt4.dll sechost.dll
setupapi.dll shell32.dll shlwapi.dll user32.dll wldap32.dll ws2_32.dll"

if [[ ! -f $exe ]]; then
  echo "check-imports: $exe not found; build the win32 preset first" >&2
  exit 2
fi
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
if [[ -z $imports ]]; then
  echo "check-imports: no import table read from $exe" >&2
  exit 2
fi
status=0
for dll in $imports; do
  if [[ " ${allowed//$'\n'/ } " == *" $dll "* ]]; then
    echo "check-imports: $dll allowed"
  else
    echo "check-imports: $dll is not a KnownDLL: Windows would look for it next to the installer" >&2
    status=1
  fi
done
exit $status
