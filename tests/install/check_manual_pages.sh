#!/usr/bin/env bash
# Every option a program lists in its --help is described in its manual page:
#   tests/install/check_manual_pages.sh BUILD_DIR SOURCE_DIR
# The options are read from the built programs' own help, so an option added
# to a program without a word in desktop/man/<program>.1.scd fails here, named.
# The window's slash switches (as lintrova-cli /help lists them) must be in
# lintrova(1). Exits 0 when every option is described, 1 otherwise.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LINTROVA_PROFILE=$scratch/profile.conf

# described PAGE OPTION: the page names the option in bold (*--name* or
# *--name=...*), not as a part of a longer name.
described() { grep -qE -- "\*$(sed 's/[?]/\\?/g' <<<"$2")([^a-zA-Z0-9?-]|$)" "$1"; }

for program in lintrova-cli ovalis-sim; do
  page=$source/desktop/man/$program.1.scd
  [ -f "$page" ] || { echo "FAILED: $program has no manual page $page"; status=1; continue; }
  help=$("$build/bin/$program" --help 2>&1) || { echo "FAILED: $program --help: $help"; status=1; continue; }
  options=$(grep -oE -- '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$help" | grep -oE -- '--?[a-zA-Z][a-zA-Z0-9-]*' | sort -u)
  [ -n "$options" ] || { echo "FAILED: $program --help lists no option"; status=1; continue; }
  count=0
  for option in $options; do
    count=$((count + 1))
    described "$page" "$option" ||
      { echo "FAILED: $program --help lists $option, but desktop/man/$program.1.scd does not describe it"; status=1; }
  done
  echo "$program: $count options, each in $(basename "$page")"
done

# The window program takes the slash switches; lintrova-cli /help lists them.
page=$source/desktop/man/lintrova.1.scd
switches=$("$build/bin/lintrova-cli" /help 2>&1 | grep -oE '(^|[[:space:]])/[A-Z?]+=?' | sed 's/^[[:space:]]*//' | sort -u)
[ -n "$switches" ] || { echo "FAILED: lintrova-cli /help lists no switch"; status=1; }
for switch in $switches /NOPOPUP /NOCOLOR; do
  described "$page" "$switch" ||
    { echo "FAILED: the switch $switch is not described in desktop/man/lintrova.1.scd"; status=1; }
done
[ $status -eq 0 ] && echo "manual pages: every option described"
exit $status
