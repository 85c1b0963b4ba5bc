# bash completion for ovalis-sim                           -*- shell-script -*-
#
# Options are read from the program's own --help; --record-commands takes a
# file, --address a loopback address.

_ovalis_sim()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi

    case $prev in
        --record-commands | --hosts-file)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --address)
            COMPREPLY=($(compgen -W "127.0.0.1 ::1" -- "$cur"))
            return
            ;;
        --telnet-port | --password | --user-password | --conn-timeout | --max-sessions | --rarura-base | \
        --rarura-interval | --flood | --flood-wait | --garbage | --reset-after | --reply-delay | --discovery | \
        --discovery-first | --discovery-port | --discovery-answer-port | --discovery-delay | --discovery-flood | \
        --interfaces | --interface)
            return
            ;;
    esac

    if [[ $cur == -* || -z $cur ]]; then
        local options
        options=$("$1" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
} && complete -F _ovalis_sim ovalis-sim
