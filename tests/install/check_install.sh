#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR, prefix /usr) and checks the
# tree a Linux desktop expects, with the desktop's own validators:
#   tests/install/check_install.sh BUILD_DIR SOURCE_DIR
# Exits 0 when all is well, 1 on the first fault, 77 (skipped) when every
# check passed but a validator is not installed (tools/install-deps.sh
# installs them all).
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/usr
missing=()
fail() { echo "FAILED: $*" >&2; exit 1; }
have() { command -v "$1" >/dev/null; }

DESTDIR=$scratch cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
echo "installed into $scratch:"
(cd "$scratch" && find . -type f | sort | sed 's/^/  /')

expect() { [ -e "$root/$1" ] || fail "missing $1"; }
expect bin/lintrova-cli
expect bin/ovalis-sim
[ -e "$build/bin/lintrova" ] && expect bin/lintrova
expect share/applications/com.quoril.Lintrova.desktop
expect share/metainfo/com.quoril.Lintrova.metainfo.xml
expect share/mime/packages/lintrova.xml
expect share/icons/hicolor/scalable/apps/lintrova.svg
for size in 16 24 32 48 64 128 256; do
  png=share/icons/hicolor/${size}x${size}/apps/lintrova.png
  expect "$png"
  # The PNG header's width and height must be the folder's size.
  dims=$(od -An -tu1 -j16 -N8 "$root/$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
expect share/lintrova/help/index.html
for program in lintrova-cli ovalis-sim; do expect share/bash-completion/completions/$program; done
for package in lintrova-cli lintrova; do
  expect share/doc/$package/copyright
  expect share/doc/$package/changelog.gz
done
# Every data folder of the source (help pages, script templates) is installed.
for folder in "$source"/share/*/; do
  name=$(basename "$folder")
  for file in "$folder"*; do expect "share/lintrova/$name/$(basename "$file")"; done
done
for lib in "$build"/lib/*.so; do
  [ -e "$lib" ] || continue
  [ -n "$(find "$scratch" -name "$(basename "$lib")")" ] || fail "the library $(basename "$lib") is not installed"
done

# The installed programs find their data prefix-relative.
"$root/bin/lintrova-cli" --version >/dev/null || fail "installed lintrova-cli --version"

# The discovery control lies in the programs' component folder, and the
# installed console finds it there without any registration (a profile of
# its own; the requests go to loopback only, on ports of this check).
control=$(cd "$root" && find . -path '*/lintrova/libOvalisManager.so' | head -1)
[ -n "$control" ] || fail "libOvalisManager.so is not installed in <libdir>/lintrova"
usb=$(cd "$root" && find . -path '*/lintrova/libQuorilUsbManager.so' | head -1)
[ -n "$usb" ] || fail "libQuorilUsbManager.so is not installed in <libdir>/lintrova"
port=$((20000 + $$ % 20000))
discovered=$(LINTROVA_PROFILE="$scratch/profile.conf" LINTROVA_DISCOVERY_BROADCAST=127.255.255.255 \
  LINTROVA_DISCOVERY_ANSWER_PORT=$port LINTROVA_DISCOVERY_DEVICE_PORT=$((port + 1)) \
  "$root/bin/lintrova-cli" --discover --json 2>&1) || fail "installed lintrova-cli --discover: $discovered"
echo "installed lintrova-cli --discover finds the control ($control): $discovered"

if have desktop-file-validate; then
  desktop-file-validate "$root/share/applications/com.quoril.Lintrova.desktop" || fail "desktop-file-validate"
  echo "desktop-file-validate: valid"
else
  missing+=(desktop-file-validate)
fi

if have appstreamcli; then
  appstreamcli validate --no-net "$root/share/metainfo/com.quoril.Lintrova.metainfo.xml" || fail "appstreamcli validate"
else
  missing+=(appstreamcli)
fi

if have update-mime-database; then
  update-mime-database "$root/share/mime" || fail "update-mime-database"
  for type in session shortcut-keys settings hex-capture; do
    expect "share/mime/application/x-lintrova-$type.xml"
  done
  for glob in '*.qts' '*.lk' '*.ltb'; do
    grep -qF ":$glob" "$root/share/mime/globs2" || fail "no glob $glob"
  done
  if grep -q 'lintrova.*\*\.bin\|\*\.bin.*lintrova' "$root/share/mime/globs2"; then fail "*.bin is claimed by name"; fi
  grep -q "x-lintrova-hex-capture" "$root/share/mime/magic" || fail "the hex capture has no magic"
  echo "update-mime-database: the four types are known"
else
  missing+=(update-mime-database)
fi

# Every page of desktop/man/ (<name>.<section>.scd) is installed in its section.
for source_page in "$source"/desktop/man/*.scd; do
  page=$(basename "$source_page" .scd)
  file=share/man/man${page##*.}/$page.gz
  if [ ! -e "$root/$file" ]; then
    have scdoc && fail "missing $file"
    missing+=(scdoc)
    continue
  fi
  if have man; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
  else
    missing+=(man)
  fi
done
[ ${#missing[@]} -eq 0 ] || { echo "SKIPPED: not installed: ${missing[*]} (see tools/install-deps.sh)"; exit 77; }
echo "install tree: all checks passed"
