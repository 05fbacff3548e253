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
            # The pieces are looked for under the expanded path, the sets
            # offered as the user typed their way there (~/ stays ~/).
            local where=$cur piece base
            local -a sets=()
            __expand_tilde_by_ref where
            for piece in "$where"*.001; do
                [[ -f $piece ]] || continue
                base=${piece%.001}
                sets+=("$cur${base#"$where"}")
            done
            _filedir -d
            COMPREPLY+=("${sets[@]}")
            ;;
        2) _filedir ;;
    esac
} &&
    complete -F _mendra mendra
