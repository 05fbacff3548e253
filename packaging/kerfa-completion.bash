# bash completion for kerfa and mendra, loaded by bash-completion. A word
# that begins with -- completes to the program's options, read from its own
# --help so that the two never disagree. kerfa's file and base name complete
# as files, its chunk size as the media's names, its fourth argument as /P.
# mendra's base name is the one argument typed from the piece names: it
# completes to the sets whose first piece (NAME.001) is in reach, and to
# directories on the way to others; its output name completes as a file.
# Options may stand anywhere, so an argument is counted by the words before
# it that are not options (nor an option's value).

# The long options of program $1 as its --help lists them, one a line: --opt,
# or --opt= for one that takes a value.
_kerfa_options()
{
    "$1" --help 2>/dev/null | sed -n -E 's/^ +(-[[:alnum:]], )?(--[[:alnum:]-]+)(=[^ ]*)?.*/\2\3/p' |
        sed -E 's/=.*/=/'
}

# Completes the option being typed and answers 0, or sets argument to the
# number of the argument being typed (1 for the first) and answers 1.
_kerfa_option_or_argument()
{
    local options word i takes_value=
    options=$(_kerfa_options "$1")
    if [[ $cur == --* ]] && ! _kerfa_after_end; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    argument=1
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -n $takes_value ]]; then
            takes_value=
        elif [[ $word == -- ]]; then
            argument=$((argument + cword - i - 1))
            return 1
        elif [[ $word == --* ]]; then
            [[ $word != *=* ]] && grep -qx -- "$word=" <<<"$options" && takes_value=1
        else
            argument=$((argument + 1))
        fi
    done
    [[ -n $takes_value ]] && argument=0
    return 1
}

# Whether a lone -- stands before the word being typed.
_kerfa_after_end()
{
    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return 0
    done
    return 1
}

_kerfa()
{
    local cur prev words cword
    _init_completion -n = || return
    local argument
    _kerfa_option_or_argument "$1" && return

    case $argument in
        0) ;;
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
    _init_completion -n = || return
    local argument
    _kerfa_option_or_argument "$1" && return

    case $argument in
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
