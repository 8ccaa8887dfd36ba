#!/usr/bin/env bash
# kavro-pack from the command line, checked with tools that share none of its
# code: wrestool lists the installer's resources, unzip tests its package.
#   cli_test.sh <kavro-pack> <stub.exe>
set -u
pack=$1
stub=$2
work=$(mktemp -d /tmp/kavro-pack-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

pkg=$work/pkg
mkdir -p "$pkg/32" "$pkg/64"
printf '\xff\xfe' >"$pkg/install.ini"
printf '[支持]\r\nX4=1\r\nX8_64=1\r\n[X4]\r\n文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n[X8_64]\r\n文件1=64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg\r\n' |
  iconv -f UTF-8 -t UTF-16LE >>"$pkg/install.ini"
head -c 20000 /dev/zero >"$pkg/32/1.cpg"
head -c 20000 /dev/urandom >"$pkg/64/1.cpg"
echo companion >"$pkg/CT.exe"

timeout 60 "$pack" build "$pkg" -o "$work/Setup.exe" --stub "$stub" 2>/dev/null || fail "build failed"
timeout 60 "$pack" build "$pkg" -o "$work/Again.exe" --stub "$stub" 2>/dev/null || fail "second build failed"
cmp -s "$work/Setup.exe" "$work/Again.exe" || fail "two builds of one folder differ"

# The same resources as the stub, in type, name and language; the package is new.
list() { wrestool -l "$1" | sed 's/ \[.*//' ; }
[ "$(list "$stub")" = "$(list "$work/Setup.exe")" ] || fail "wrestool lists other resources than the stub's"
for r in "--type=14 --name=MAINICON" "--type=16 --name=1" "--type=24 --name=1"; do
  # shellcheck disable=SC2086
  cmp -s <(wrestool -x --raw $r "$stub") <(wrestool -x --raw $r "$work/Setup.exe") || fail "resource $r changed"
done
wrestool -x --raw --type=10 --name=INSTALL "$work/Setup.exe" >"$work/payload.zip"
unzip -tq "$work/payload.zip" >/dev/null || fail "unzip finds the package damaged"
unzip -Z1 "$work/payload.zip" | tr '\n' ' ' | grep -qx '32/1.cpg 64/1.cpg CT.exe install.ini ' ||
  fail "package entries: $(unzip -Z1 "$work/payload.zip" | tr '\n' ' ')"
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$work/payload.zip") && cmp -s "$work/unzipped/64/1.cpg" "$pkg/64/1.cpg" ||
  fail "the 64-bit plug-in does not unzip to its bytes"

# Exit statuses: 0 success, 1 package error, 2 bad usage; --help for each command.
expect() {
  local want=$1; shift
  timeout 60 "$pack" "$@" >/dev/null 2>&1
  local got=$?
  [ "$got" = "$want" ] || fail "kavro-pack $* exited $got, expected $want"
}
expect 0 verify "$work/Setup.exe"
expect 0 list "$work/payload.zip"
expect 0 extract "$work/Setup.exe" -C "$work/out"
cmp -s "$work/out/install.ini" "$pkg/install.ini" || fail "extract gave another install.ini"
expect 1 verify "$work/payload.zip"
expect 1 build "$pkg" -o "$work/x.exe" --stub "$pkg/CT.exe"
[ -e "$work/x.exe" ] && fail "a refused build left an output"
expect 2
expect 2 build "$pkg"
expect 2 frobnicate
for c in lint build list extract verify; do expect 0 "$c" --help; done

# Findings go to stderr, the editions to stdout.
out=$("$pack" lint "$pkg" 2>/dev/null)
echo "$out" | grep -q '^X8_64    supported' || fail "lint printed no X8_64 line"
err=$("$pack" lint "$pkg" 2>&1 >/dev/null)
echo "$err" | grep -q '0 errors, 0 warnings' || fail "lint summary: $err"

exit $failed
