# Bash completion of knotenjagd: commands, their options, structure files (*.stf) where a
# structure is asked for, pages (*.html, *.htm) for START, folders after --dir.
# Needs nothing but bash itself, so that it also works without the bash-completion package.

# The word being completed ($1) as the name it stands for, into the caller's variable "prefix":
# bash hands the word over as typed, with its backslashes and quotes. Taken apart character by
# character, so that nothing in it is ever expanded or run; an unclosed quote is the one still
# being typed.
_knotenjagd_dequote() {
    local word=$1 quote="" char i
    prefix=""
    for ((i = 0; i < ${#word}; ++i)); do
        char=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $char == "'" ]] && quote="" || prefix+=$char
        elif [[ $char == '\' && ($quote != '"' || ${word:i+1:1} == [\\\"\$\`]) ]]; then
            ((++i))
            prefix+=${word:i:1}
        elif [[ $char == '"' ]]; then
            [[ -n $quote ]] && quote="" || quote='"'
        elif [[ $char == "'" && -z $quote ]]; then
            quote="'"
        else
            prefix+=$char
        fi
    done
}

# The names that begin with the word being completed, as they are: taken from a pattern in which
# the word is quoted, never from a command's lines, so that blanks, brackets, stars and line
# breaks in names stay what they are. Hidden names only for a word that begins with ".", as in
# bash's own completion. With -d folders only.
_knotenjagd_names() {
    local folders=""
    if [[ $1 == -d ]]; then
        folders=1
        shift
    fi
    local prefix restore
    _knotenjagd_dequote "$1"
    restore=$(shopt -p nullglob dotglob failglob)
    shopt -s nullglob
    shopt -u dotglob failglob
    if [[ -n $folders ]]; then
        _knotenjagd_found=("$prefix"*/)
        _knotenjagd_found=("${_knotenjagd_found[@]%/}")
    else
        _knotenjagd_found=("$prefix"*)
    fi
    eval "$restore"
    compopt -o filenames 2>/dev/null
}

# The files below the word being completed whose names end in one of the given endings (letter
# case ignored), and the folders, through which such files may be reached.
_knotenjagd_files() {
    local name lower ending _knotenjagd_found
    _knotenjagd_names "$1"
    shift
    for name in "${_knotenjagd_found[@]}"; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for ending in "$@"; do
            if [[ $lower == *"$ending" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done
}

_knotenjagd_all_files() {
    local _knotenjagd_found
    _knotenjagd_names "$1"
    COMPREPLY+=("${_knotenjagd_found[@]}")
}

_knotenjagd_folders() {
    local _knotenjagd_found
    _knotenjagd_names -d "$1"
    COMPREPLY+=("${_knotenjagd_found[@]}")
}

# Words of a fixed list that begin with the word being completed, one array entry each.
_knotenjagd_words() {
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "$1" -- "$2")
}

_knotenjagd() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands="read search generate make-stf show-stf dot"
    if ((COMP_CWORD == 1)); then
        _knotenjagd_words "$commands --help -h --version" "$cur"
        return 0
    fi

    local command=${COMP_WORDS[1]} flags valued
    case $command in
    read) flags="--undirected --html --quiet" valued="--format" ;;
    search) flags="--undirected --html --placement --count --all --quiet" valued="--trace --format --limit" ;;
    generate) flags="--quiet" valued="--avoid --dir -n --quotes --seed --trace" ;;
    make-stf) flags="" valued="--name --vertices --min-out --min-in --path" ;;
    show-stf) flags="" valued="--format -o" ;;
    dot) flags="--undirected --html --quiet" valued="--highlight --format -o" ;;
    *) return 0 ;;
    esac

    # Walk the words before the current one: which option waits for its value, and how many
    # positions are filled. COMP_WORDBREAKS splits "--dir=x" into "--dir", "=", "x".
    local i word option="" positions=0 onlyPositions=""
    for ((i = 2; i < COMP_CWORD; ++i)); do
        word=${COMP_WORDS[i]}
        if [[ -n $option ]]; then
            [[ $word == "=" ]] || option=""
            continue
        fi
        if [[ -z $onlyPositions && $word == "--" ]]; then
            onlyPositions=1
        elif [[ -z $onlyPositions && " $valued " == *" $word "* ]]; then
            option=$word
        elif [[ -n $onlyPositions || $word != -?* ]]; then
            ((++positions))
        fi
    done
    if [[ $cur == "=" && -n $option ]]; then
        cur="" # right after "--dir=", nothing of the value typed yet
    fi

    if [[ -n $option ]]; then
        case $option in
        --avoid | --highlight) _knotenjagd_files "$cur" .stf ;;
        --dir) _knotenjagd_folders "$cur" ;;
        --trace | --quotes | -o) _knotenjagd_all_files "$cur" ;;
        --format)
            local formats="text json"
            [[ $command == read ]] && formats="text graphml json"
            [[ $command == show-stf ]] && formats="text svg png"
            [[ $command == dot ]] && formats="dot svg png"
            _knotenjagd_words "$formats" "$cur"
            ;;
        esac
        return 0 # numbers, lists and names have nothing to complete
    fi

    if [[ -z $onlyPositions && $cur == -* ]]; then
        _knotenjagd_words "$flags $valued --help --version" "$cur"
        return 0
    fi

    # The positions: START is a page, the others structure files but make-stf's OUT, which is
    # any name.
    case $command:$positions in
    read:0 | dot:0 | search:0) _knotenjagd_files "$cur" .html .htm ;;
    search:* | generate:0 | show-stf:0) _knotenjagd_files "$cur" .stf ;;
    make-stf:0) _knotenjagd_all_files "$cur" ;;
    esac
    return 0
}

complete -F _knotenjagd knotenjagd
