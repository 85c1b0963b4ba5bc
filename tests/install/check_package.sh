#!/usr/bin/env bash
# Builds the two Debian packages with CPack and checks them as a packager and
# a user would:
#   tests/install/check_package.sh BUILD_DIR
# - lintrova-cli and lintrova are built, listed, and together hold every file
#   that `cmake --install` installs, each file in exactly one of them;
# - lintrova-cli depends on nothing of Qt; lintrova depends on lintrova-cli of
#   the same version and on the Qt platform plugins;
# - every program and library is hardened (position-independent, full RELRO
#   bound at start, stack protector, fortified calls) and has no .comment;
# - both are installed into a scratch root; what their programs, libraries and
#   the Qt platform plugin load comes from packages that their Depends pull
#   in (recursively, without Recommends, as apt-get --no-install-recommends
#   installs them); the installed console runs and the installed window opens
#   its main window under Xvfb;
# - lintian reports no error and no warning (and none of the hardening tags).
# Exits 0 when all is well, 1 on the first fault, 77 (skipped) when dpkg-deb
# is missing, or when every other check passed and lintian, Xvfb or apt-cache
# is missing (tools/install-deps.sh installs them).
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
have() { command -v "$1" >/dev/null; }
missing=()
have dpkg-deb || { echo "SKIPPED: dpkg-deb is not installed"; exit 77; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
cli=$scratch/out/lintrova-cli_${version}_amd64.deb
gui=$scratch/out/lintrova_${version}_amd64.deb
debs=("$cli")
[ -f "$cli" ] || { ls "$scratch/out" >&2; fail "no lintrova-cli_${version}_amd64.deb"; }
withgui=false
if [ -e "$build/bin/lintrova" ]; then
  withgui=true
  debs+=("$gui")
  [ -f "$gui" ] || { ls "$scratch/out" >&2; fail "no lintrova_${version}_amd64.deb"; }
fi
[ "$(find "$scratch/out" -maxdepth 1 -name '*.deb' | wc -l)" -eq ${#debs[@]} ] ||
  { ls "$scratch/out" >&2; fail "more packages than lintrova-cli and lintrova"; }

for deb in "${debs[@]}"; do dpkg-deb --info "$deb" || fail "dpkg-deb --info $deb"; done

# Dependencies.
cli_depends=$(dpkg-deb --field "$cli" Depends)
case "$cli_depends" in *libc6*) ;; *) fail "lintrova-cli Depends lacks libc6: $cli_depends" ;; esac
case "$cli_depends" in *qt6* | *libQt* | *Qt6*) fail "lintrova-cli depends on Qt: $cli_depends" ;; esac
if $withgui; then
  gui_depends=$(dpkg-deb --field "$gui" Depends)
  for need in libqt6widgets6 qt6-qpa-plugins "lintrova-cli (= $version)"; do
    case "$gui_depends" in *"$need"*) ;; *) fail "lintrova Depends lacks $need: $gui_depends" ;; esac
  done
fi

# Contents: each package holds its own files, and together they hold the
# whole installed tree, each file once.
: >"$scratch/packaged"
for deb in "${debs[@]}"; do
  name=$(dpkg-deb --field "$deb" Package)
  dpkg-deb --contents "$deb" | tee "$scratch/$name.contents" || fail "dpkg-deb --contents $deb"
  awk '$1 !~ /^d/ {print $6}' "$scratch/$name.contents" | sed 's|^\./||' >>"$scratch/packaged"
done
contains() { grep -q " ./$2\$" "$scratch/$1.contents" || fail "the package $1 lacks /$2"; }
for path in usr/bin/lintrova-cli usr/bin/ovalis-sim usr/lib/lintrova/libQuorilUsbManager.so usr/share/man/man1/lintrova-cli.1.gz \
            usr/share/man/man1/ovalis-sim.1.gz usr/share/bash-completion/completions/lintrova-cli \
            usr/share/bash-completion/completions/ovalis-sim usr/share/doc/lintrova-cli/copyright \
            usr/share/doc/lintrova-cli/changelog.gz usr/share/doc/lintrova-cli/README.md \
            usr/share/doc/lintrova-cli/scripting.md usr/share/lintrova/Template/DRIVER_TEMPLATE.TPL; do
  contains lintrova-cli "$path"
done
if $withgui; then
  for path in usr/bin/lintrova usr/lib/lintrova/libOvalisManager.so usr/share/applications/com.quoril.Lintrova.desktop \
              usr/share/metainfo/com.quoril.Lintrova.metainfo.xml usr/share/mime/packages/lintrova.xml \
              usr/share/icons/hicolor/48x48/apps/lintrova.png usr/share/lintrova/help/index.html \
              usr/share/man/man1/lintrova.1.gz usr/share/doc/lintrova/copyright usr/share/doc/lintrova/changelog.gz; do
    contains lintrova "$path"
  done
fi
sort "$scratch/packaged" | uniq -d >"$scratch/twice"
[ ! -s "$scratch/twice" ] || fail "in both packages: $(cat "$scratch/twice")"
DESTDIR=$scratch/full cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
(cd "$scratch/full" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$scratch/installed"
sort "$scratch/packaged" >"$scratch/packaged.sorted"
left_out=$(comm -23 "$scratch/installed" "$scratch/packaged.sorted")
# (A build without Qt makes no window package; its desktop files stay out.)
$withgui || left_out=
[ -z "$left_out" ] || fail "installed but in no package: $left_out"

# Install into a root of their own, as dpkg does on a machine (without the
# dependency check: the scratch root has no other package; the dependencies
# are checked below against the machine's packages).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i "${debs[@]}" \
  >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i --root"; }
for deb in "${debs[@]}"; do
  name=$(dpkg-deb --field "$deb" Package)
  dpkg --root="$root" -s "$name" | grep -q "^Status: install ok installed" || fail "dpkg does not list $name as installed"
done

# Hardening and the .comment section, on every ELF file of the packages.
# Only the optimised build types are hardened (cmake/CompilerOptions.cmake).
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elves+=("$file")
done < <(find "$root/usr" -type f -print0)
[ ${#elves[@]} -ge 3 ] || fail "only ${#elves[@]} ELF files in the packages"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
hardened=false
case "$build_type" in Release | RelWithDebInfo | MinSizeRel) hardened=true ;; esac
if $hardened; then
  # Every object of the build was compiled with the checks: _FORTIFY_SOURCE
  # only acts with optimisation, and only where a buffer's size is known at
  # compile time, so a library may hold no fortified call at all.
  [ -f "$build/compile_commands.json" ] || fail "no compile_commands.json in $build"
  unhardened=$(grep '"command"' "$build/compile_commands.json" | while IFS= read -r command; do
    case "$command" in *-D_FORTIFY_SOURCE=2*) ;; *) echo "$command"; continue ;; esac
    case "$command" in *-fstack-protector-strong*) ;; *) echo "$command"; continue ;; esac
    grep -qE -- ' -O[123s] ' <<<"$command" || echo "$command"
  done | head -1)
  [ -z "$unhardened" ] || fail "compiled without -O, -D_FORTIFY_SOURCE=2 or -fstack-protector-strong: $unhardened"
fi
for elf in "${elves[@]}"; do
  name=${elf#"$root"}
  if readelf -SW "$elf" | grep -q ' \.comment '; then fail "$name keeps its .comment section"; fi
  $hardened || continue
  readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "$name is not position-independent"
  readelf -lW "$elf" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
  readelf -dW "$elf" | grep -qE 'BIND_NOW|FLAGS.*[ ]NOW' || fail "$name is not bound at start (-z now)"
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -q __stack_chk_fail <<<"$symbols" || fail "$name has no stack protector"
  case $name in
    /usr/bin/*)
      readelf -dW "$elf" | grep -q 'FLAGS_1.*PIE' || fail "$name is not a PIE executable"
      grep -qE '__[a-z0-9_]+_chk' <<<"$symbols" || fail "$name calls no fortified function (_FORTIFY_SOURCE)"
      ;;
  esac
  echo "hardened: $name"
done
$hardened || echo "hardening: not checked in a '$build_type' build (only optimised builds are hardened)"

out=$("$root/usr/bin/lintrova-cli" --version) || fail "installed lintrova-cli --version"
echo "$out"
case "$out" in *"$version"*|*"${version%.*}"*) ;; *) fail "--version says '$out', not $version" ;; esac
"$root/usr/bin/ovalis-sim" --help >/dev/null || fail "installed ovalis-sim --help"
# The discovery control comes with the window package (its dialogs are Qt
# widgets) and the installed console loads it from there (requests to
# loopback only, on ports of this check); with lintrova-cli alone,
# --discover says that the control is missing.
port=$((20000 + $$ % 20000))
discover() {
  LINTROVA_PROFILE="$scratch/profile.conf" LINTROVA_DISCOVERY_BROADCAST=127.255.255.255 \
    LINTROVA_DISCOVERY_ANSWER_PORT=$port LINTROVA_DISCOVERY_DEVICE_PORT=$((port + 1)) "$1/usr/bin/lintrova-cli" --discover --json 2>&1
}
if $withgui; then
  discovered=$(discover "$root") || fail "installed lintrova-cli --discover: $discovered"
fi
solo=$scratch/solo
dpkg-deb --extract "$cli" "$solo" || fail "dpkg-deb --extract $cli"
if said=$(discover "$solo"); then fail "lintrova-cli alone: --discover succeeded without the control: $said"; fi
case "$said" in *"discovery control cannot be loaded"*) ;; *) fail "lintrova-cli alone: --discover says '$said'" ;; esac

# Dependencies only: the packages that the Depends fields pull in,
# recursively, without Recommends and Suggests.
package_names() { tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep -v '^$'; }
if have apt-cache && have ldd && apt-cache show libc6 >/dev/null 2>&1; then
  wanted=$( { dpkg-deb --field "$cli" Depends; $withgui && dpkg-deb --field "$gui" Depends; } |
            package_names | grep -vx lintrova-cli | sort -u)
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $wanted 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u >"$scratch/closure"
  [ -s "$scratch/closure" ] || fail "apt-cache depends found nothing for: $wanted"
  owner() {
    local path=$1 alt
    alt=${path#/usr}
    [ "$alt" = "$path" ] && alt=/usr$path
    { dpkg -S "$path" 2>/dev/null || dpkg -S "$alt" 2>/dev/null; } | head -1 | sed 's/:.*//; s/, .*//'
  }
  needed_by() {  # the libraries that $1 loads, each with the package that holds it
    ldd "$1" | awk '/=>/ && $3 ~ /^\// {print $3}' | while read -r lib; do
      echo "$lib $(owner "$(readlink -f "$lib")")"
    done
  }
  loaded=()
  for elf in "${elves[@]}"; do loaded+=("$elf"); done
  if $withgui; then
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    xcb=$plugins/platforms/libqxcb.so
    [ -e "$xcb" ] || fail "no Qt xcb platform plugin at $xcb on this machine"
    plugin_package=$(owner "$xcb")
    grep -qx "$plugin_package" "$scratch/closure" ||
      fail "the Qt platform plugin $xcb ($plugin_package) is not pulled in by the Depends"
    loaded+=("$xcb")
  fi
  for elf in "${loaded[@]}"; do
    while read -r lib package; do
      [ -n "$package" ] || fail "${elf#"$root"} loads $lib, which no package holds"
      grep -qx "$package" "$scratch/closure" ||
        fail "${elf#"$root"} loads $lib from $package, which the Depends do not pull in"
    done < <(needed_by "$elf")
  done
  echo "dependencies only: everything loaded comes from $(wc -l <"$scratch/closure") packages the Depends pull in"
else
  missing+=("apt-cache with package lists (apt-get update)")
fi

# The installed window opens under Xvfb with the xcb platform (not the
# offscreen one of the tests).
if $withgui; then
  if have xvfb-run && have xwininfo; then
    cat >"$scratch/window.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Starts the window, waits until its main window is mapped, ends it.
"$1" /NOPOPUP >"$2/window.log" 2>&1 &
app=$!
# The main window: titled "Lintrova...", at least 200x150 (Qt's 1x1 group
# leader window carries the program's name too).
main_window() {
  xwininfo -root -tree 2>/dev/null |
    awk '/"Lintrova/ { if (match($0, / [0-9]+x[0-9]+\+/)) { split(substr($0, RSTART + 1, RLENGTH - 2), d, "x");
                       if (d[1] >= 200 && d[2] >= 150) { print; exit } } }'
}
for _ in $(seq 600); do
  shown=$(main_window)
  if [ -n "$shown" ]; then
    kill -0 $app 2>/dev/null || exit 3
    echo "$shown"
    kill $app
    wait $app
    exit 0
  fi
  kill -0 $app 2>/dev/null || { wait $app; echo "the window program ended with $?"; exit 2; }
  sleep 0.1
done
kill $app
exit 1
SCRIPT
    chmod +x "$scratch/window.sh"
    shown=$(LINTROVA_PROFILE="$scratch/window.conf" QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 1280x900x24" "$scratch/window.sh" "$root/usr/bin/lintrova" "$scratch" 2>&1) ||
      { cat "$scratch/window.log" >&2; fail "the installed window did not open under Xvfb: $shown"; }
    echo "installed window shown: $shown"
  else
    missing+=(xvfb-run xwininfo)
  fi
fi

# lintian: no error, no warning, and none of the hardening or stripping tags.
if have lintian; then
  lintian --display-info --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian.log" 2>&1
  cat "$scratch/lintian.log"
  # hardening-no-fortify-functions is left to the compile-command check
  # above: lintian raises it for a library whose calls have no size known at
  # compile time, which no flag can change.
  bad=$(grep -E '^[EW]: |^I: [^ ]+: binary-has-unneeded-section' "$scratch/lintian.log")
  if $hardened; then
    bad+=$(grep -E '^I: [^ ]+: hardening-no-(bindnow|pie|relro|stackprotector)' "$scratch/lintian.log")
  fi
  [ -z "$bad" ] || fail "lintian: $bad"
  echo "lintian: no errors, no warnings"
else
  missing+=(lintian)
fi
[ ${#missing[@]} -eq 0 ] || { echo "SKIPPED: not installed: ${missing[*]} (see tools/install-deps.sh)"; exit 77; }
echo "packages: built, listed, installed, run and checked"
