#!/usr/bin/env bash
# Builds the Debian package with CPack, lists it, installs it into a scratch
# root and runs the installed programs:
#   tests/install/check_package.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIPPED: dpkg-deb is not installed"; exit 77; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$scratch/out/lintrova_${version}_amd64.deb
[ -f "$deb" ] || { ls "$scratch/out" >&2; fail "no lintrova_${version}_amd64.deb"; }

dpkg-deb --info "$deb" || fail "dpkg-deb --info"
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac
if [ -e "$build/bin/lintrova" ]; then
  case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks libqt6widgets6: $depends" ;; esac
fi
dpkg-deb --contents "$deb" | tee "$scratch/contents" || fail "dpkg-deb --contents"
for path in ./usr/bin/lintrova-cli ./usr/bin/ovalis-sim ./usr/share/applications/com.quoril.Lintrova.desktop \
            ./usr/share/metainfo/com.quoril.Lintrova.metainfo.xml ./usr/share/mime/packages/lintrova.xml \
            ./usr/share/icons/hicolor/48x48/apps/lintrova.png ./usr/share/lintrova/help/index.html; do
  grep -q " $path\$" "$scratch/contents" || fail "the package lacks $path"
done

# Install into a root of its own, as dpkg does on a machine (without the
# dependency check: the scratch root has no other package).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; fail "dpkg -i --root"; }
dpkg --root="$root" -s lintrova | grep -q "^Status: install ok installed" || fail "dpkg does not list it as installed"

out=$("$root/usr/bin/lintrova-cli" --version) || fail "installed lintrova-cli --version"
echo "$out"
case "$out" in *"$version"*|*"${version%.*}"*) ;; *) fail "--version says '$out', not $version" ;; esac
"$root/usr/bin/ovalis-sim" --help >/dev/null || fail "installed ovalis-sim --help"
# The discovery control comes with the package and the installed console
# loads it (requests to loopback only, on ports of this check).
grep -q "/lintrova/libOvalisManager.so\$" "$scratch/contents" || fail "the package lacks libOvalisManager.so"
port=$((20000 + $$ % 20000))
discovered=$(LINTROVA_PROFILE="$scratch/profile.conf" LINTROVA_DISCOVERY_BROADCAST=127.255.255.255 \
  LINTROVA_DISCOVERY_ANSWER_PORT=$port LINTROVA_DISCOVERY_DEVICE_PORT=$((port + 1)) \
  "$root/usr/bin/lintrova-cli" --discover --json 2>&1) || fail "installed lintrova-cli --discover: $discovered"
echo "package: built, listed, installed and run"
