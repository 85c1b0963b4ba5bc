#!/usr/bin/env bash
# The bash completion of lintrova-cli and ovalis-sim, sourced into bash as
# bash-completion does, with the built programs on PATH:
#   tests/install/check_completion.sh BUILD_DIR SOURCE_DIR
# Runs each case twice: with bash-completion's helpers loaded (when the
# package is installed) and with bare bash.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# Serial ports and session files of a machine of our own making.
mkdir -p "$scratch/dev/serial/by-id" "$scratch/work/sessions"
touch "$scratch/dev/ttyS0" "$scratch/dev/ttyS3" "$scratch/dev/ttyUSB0" "$scratch/dev/serial/by-id/usb-FTDI_A1-port0"
touch "$scratch/work/site.qts" "$scratch/work/SITE2.QTS" "$scratch/work/notes.txt" "$scratch/work/power.txt"
printf '[Ports]\nCOM7=%s/dev/ttyUSB0\n[Settings]\nCOM9=x\n' "$scratch" >"$scratch/profile.conf"

cat >"$scratch/complete.sh" <<'SCRIPT'
# complete.sh WITH_HELPERS COMMAND WORD...: the completions of the last word.
with_helpers=$1
shift
if [ "$with_helpers" = yes ]; then
  source /usr/share/bash-completion/bash_completion
fi
source "$SOURCE/desktop/completion/$1.bash"
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
function=$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort
SCRIPT

# expect "CASE" "WANTED LINES (| separated)" COMMAND WORD...
expect() {
  local name=$1 wanted=$2 helpers got
  shift 2
  for helpers in no yes; do
    [ "$helpers" = yes ] && [ ! -r /usr/share/bash-completion/bash_completion ] && continue
    got=$(cd "$scratch/work" && PATH="$build/bin:$PATH" SOURCE="$source" LINTROVA_COMPLETION_DEV="$scratch/dev" \
      LINTROVA_PROFILE="$scratch/profile.conf" bash "$scratch/complete.sh" "$helpers" "$@" 2>&1 | paste -sd'|')
    if [ "$got" != "$wanted" ]; then
      echo "FAILED: $name (bash-completion helpers: $helpers): '$*' completes to '$got', not '$wanted'"
      status=1
    fi
  done
}

expect "an option" "--session" lintrova-cli --sess
expect "options from --help" "--save|--save-html" lintrova-cli --sav
expect "session files and folders" "SITE2.QTS|sessions/|site.qts" lintrova-cli --session ""
expect "a shortcut key" "ctrl+f1|ctrl+f10" lintrova-cli --send-key ctrl+f1
expect "a switch" "/COM" lintrova-cli /co
expect "the serial ports" "/COM1,|/COM4,|/COM7," lintrova-cli /COM
expect "a baud rate" "/COM1,9600," lintrova-cli /COM1,96
expect "the parity" "/COM1,9600,None," lintrova-cli /COM1,9600,n
expect "the handshake ends the switch" "/COM1,9600,N,8,1,Hw" lintrova-cli /COM1,9600,N,8,1,h
expect "serial device paths" "$scratch/dev/ttyUSB0" lintrova-cli "$scratch/dev/ttyU"
expect "a hosts list" "notes.txt" lintrova-cli --hosts no
expect "a log folder" "sessions" lintrova-cli --log-dir sess
expect "the simulator's options" "--telnet-port" ovalis-sim --teln
expect "a file for --record-commands" "notes.txt" ovalis-sim --record-commands no
[ $status -eq 0 ] && echo "completion: every case completes as expected"
exit $status
