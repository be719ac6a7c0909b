# Bash completion of knotenjagd: commands, their options, structure files (*.stf) where a
# structure is asked for, pages (*.html, *.htm) for START, folders after --dir.
# Needs nothing but bash itself, so that it also works without the bash-completion package.

# The files below the word being completed whose names end in one of the given endings (letter
# case ignored), and the folders, through which such files may be reached.
_knotenjagd_files() {
    local cur=$1 name lower ending
    shift
    local IFS=$'\n'
    for name in $(compgen -f -- "$cur"); do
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
    compopt -o filenames 2>/dev/null
}

_knotenjagd_all_files() {
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -- "$1"))
    compopt -o filenames 2>/dev/null
}

_knotenjagd_folders() {
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$1"))
    compopt -o filenames 2>/dev/null
}

_knotenjagd() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands="read search generate make-stf show-stf dot"
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help -h --version" -- "$cur"))
        return 0
    fi

    local command=${COMP_WORDS[1]} flags valued
    case $command in
    read) flags="--undirected --html --quiet" valued="--format" ;;
    search) flags="--undirected --html --placement --count --all --quiet" valued="--trace --format --limit" ;;
    generate) flags="--quiet" valued="--avoid --dir -n --quotes --seed --trace" ;;
    make-stf) flags="" valued="--name --vertices --min-out --min-in --path" ;;
    show-stf) flags="" valued="" ;;
    dot) flags="--undirected --html --quiet" valued="--highlight" ;;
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
        --trace | --quotes) _knotenjagd_all_files "$cur" ;;
        --format)
            local formats="text json"
            [[ $command == read ]] && formats="text graphml json"
            COMPREPLY=($(compgen -W "$formats" -- "$cur"))
            ;;
        esac
        return 0 # numbers, lists and names have nothing to complete
    fi

    if [[ -z $onlyPositions && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$flags $valued --help --version" -- "$cur"))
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
