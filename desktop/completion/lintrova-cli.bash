# bash completion for lintrova-cli                         -*- shell-script -*-
#
# Options are read from the program's own --help, so a new option completes
# without a change here. Values: session files (*.qts) for --session, scripts
# for --script, any file for --log, --save, --save-html and --hosts, folders
# for --log-dir, shortcut key names
# for --send-key, component libraries (*.so) for --register-component. A word
# starting with "/" completes the switches; "/COM" completes the serial ports
# of this machine (COMn for /dev/ttyS(n-1), and the COM names the [Ports]
# section of the settings maps to other devices, such as USB adapters), then
# each line setting in turn.

# The COM numbers of this machine's serial ports, one a line.
_lintrova_com_ports()
{
    local dev=${LINTROVA_COMPLETION_DEV:-/dev} path profile
    for path in "$dev"/ttyS[0-9]*; do
        [[ -e $path ]] && printf 'COM%d\n' $((${path##*ttyS} + 1))
    done
    profile=${LINTROVA_PROFILE:-${XDG_CONFIG_HOME:-$HOME/.config}/Quoril/Lintrova.conf}
    if [[ -r $profile ]]; then
        # COMn=/dev/... lines of the [Ports] section.
        sed -n '/^\[Ports\]/,/^\[/{s/^\(COM[0-9]\{1,\}\)=..*/\1/p}' "$profile" 2>/dev/null
    fi
}

# Serial device files, for a word that starts with /dev/ (the folder is
# LINTROVA_COMPLETION_DEV when set, for tests).
_lintrova_serial_devices()
{
    local dev=${LINTROVA_COMPLETION_DEV:-/dev} path
    for path in "$dev"/ttyS[0-9]* "$dev"/ttyUSB[0-9]* "$dev"/ttyACM[0-9]* "$dev"/serial/by-id/*; do
        [[ -e $path ]] && printf '%s\n' "$path"
    done
}

# Completes one word of a /COMn,baud,parity,data,stop,handshake switch.
_lintrova_com_switch()
{
    local cur=$1 head fields values=() v
    head=${cur%,*}
    fields=${cur//[^,]/}
    case ${#fields} in
        0)
            while IFS= read -r v; do values+=("/$v,"); done < <(_lintrova_com_ports | sort -u -V)
            ;;
        1) values=(300 600 1200 2400 4800 9600 14400 19200 38400 57600 115200 128000 256000) ;;
        2) values=(None Odd Even Mark Space) ;;
        3) values=(5 6 7 8) ;;
        4) values=(1 1.5 2) ;;
        5) values=(None Hw Sw) ;;
        *) return ;;
    esac
    if ((${#fields} == 0)); then
        COMPREPLY=($(compgen -W "${values[*]}" -- "$cur"))
    else
        local last=${cur##*,} suffix=,
        ((${#fields} == 5)) && suffix=
        COMPREPLY=()
        for v in "${values[@]}"; do
            [[ ${v,,} == "${last,,}"* ]] && COMPREPLY+=("$head,$v$suffix")
        done
    fi
    compopt -o nospace 2>/dev/null
}

_lintrova_cli()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -n =: || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi

    case $prev in
        --session)
            COMPREPLY=($(compgen -f -X '!*.[qQ][tT][sS]' -- "$cur") $(compgen -d -S / -- "$cur"))
            compopt -o filenames -o nospace 2>/dev/null
            return
            ;;
        --script)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --log | --save | --save-html | --hosts)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --register-component | --unregister-component)
            COMPREPLY=($(compgen -f -X '!*.so' -- "$cur") $(compgen -d -S / -- "$cur"))
            compopt -o filenames -o nospace 2>/dev/null
            return
            ;;
        --send-key)
            COMPREPLY=($(compgen -W "$(echo ctrl+f{1..10} shift+f{1..10})" -- "$cur"))
            return
            ;;
        --log-dir)
            COMPREPLY=($(compgen -d -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --send | --for | --quiet-time | --subnet | --silence-break | --parallel)
            return
            ;;
    esac

    case $cur in
        --*=*)
            return
            ;;
        -*)
            local options
            options=$("$1" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            return
            ;;
        "${LINTROVA_COMPLETION_DEV:-/dev}"/*)
            COMPREPLY=($(compgen -W "$(_lintrova_serial_devices)" -- "$cur"))
            return
            ;;
        /[cC][oO][mM]*)
            _lintrova_com_switch "$cur"
            return
            ;;
        /*)
            COMPREPLY=($(compgen -W "/IP= /COM /RARURA= /NOPOPUP /NOCOLOR /HELP" -- "${cur^^}"))
            [[ ${COMPREPLY[0]} == *= || ${COMPREPLY[0]} == /COM ]] && compopt -o nospace 2>/dev/null
            return
            ;;
    esac
    COMPREPLY=($(compgen -W "/IP= /COM /NOPOPUP" -- "$cur"))
    compopt -o nospace 2>/dev/null
} && complete -F _lintrova_cli lintrova-cli
