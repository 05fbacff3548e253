# bash completion for kerfa and mendra, loaded by bash-completion. kerfa's
# file and base name complete as files, its fourth argument as /P. mendra's
# base name is the one argument typed from the piece names: it completes to
# the sets whose first piece (NAME.001) is in reach, and to directories on
# the way to others; its output name completes as a file.

_kerfa()
{
    local cur prev words cword
    _init_completion || return

    case $cword in
        1 | 2) _filedir ;;
        4) COMPREPLY=($(compgen -W '/P' -- "$cur")) ;;
    esac
} &&
    complete -F _kerfa kerfa

_mendra()
{
    local cur prev words cword
    _init_completion || return

    case $cword in
        1)
            local piece
            local -a sets=()
            for piece in "$cur"*.001; do
                [[ -f $piece ]] && sets+=("${piece%.001}")
            done
            _filedir -d
            COMPREPLY+=("${sets[@]}")
            ;;
        2) _filedir ;;
    esac
} &&
    complete -F _mendra mendra
