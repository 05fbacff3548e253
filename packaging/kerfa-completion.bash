# bash completion for kerfa and mendra, loaded by bash-completion. kerfa's
# file and base name complete as files, its chunk size as the media's names,
# its fourth argument as /P. mendra's
# base name is the one argument typed from the piece names: it completes to
# the sets whose first piece (NAME.001) is in reach, and to directories on
# the way to others; its output name completes as a file.

_kerfa()
{
    local cur prev words cword
    _init_completion || return

    case $cword in
        1 | 2) _filedir ;;
        3) COMPREPLY=($(compgen -W 'dos720 amiga880 dos1440 cd700' -- "$cur")) ;;
        4) COMPREPLY=($(compgen -W '/P' -- "$cur")) ;;
    esac
} &&
    complete -F _kerfa kerfa

# The word as the shell will pass it: a leading quote dropped, backslash
# escapes taken away (read without -r does that, and nothing else).
_kerfa_unquote()
{
    local word=$1
    [[ $word == [\'\"]* ]] && word=${word:1}
    IFS= read -d '' word <<<"$word" || :
    printf '%s' "${word%$'\n'}"
}

_mendra()
{
    local cur prev words cword
    _init_completion || return

    case $cword in
        1)
            # The pieces are looked for under the expanded path, the sets
            # offered as the user typed their way there (~/ stays ~/). The
            # candidates are names, so readline quotes them as it inserts
            # them: a set "my disk" becomes my\ disk, one word.
            local typed where piece base
            local -a sets=()
            typed=$(_kerfa_unquote "$cur")
            where=$typed
            __expand_tilde_by_ref where
            for piece in "$where"*.001; do
                [[ -f $piece ]] || continue
                base=${piece%.001}
                sets+=("$typed${base#"$where"}")
            done
            _filedir -d
            COMPREPLY+=("${sets[@]}")
            compopt -o filenames 2>/dev/null
            ;;
        2) _filedir ;;
    esac
} &&
    complete -F _mendra mendra
