# bash completion for tarnwick-cli: families, commands, options, packed files by their names,
# and a packed file's members as `tarnwick-cli list` prints them.

# The packed files each family takes, as extglob patterns that ignore letter case.
_tarnwick_cli_patterns() {
    local azp='*.[aA][zZ][pP]'
    local sprite='@(*.[sS][pP][rR]|*.[sS][tT][mM]|[sS][oO][lL][dD][iI][eE][rR]|[tT][eE][rR][rR][aA][iI][nN])'
    case $1 in
        fx | tanks) printf '%s' "$azp" ;;
        gadget) printf '%s' '*.[gG][dD][gG]' ;;
        sprite) printf '%s' "$sprite" ;;
        pix) printf '%s' '*.[pP][iI][xX]' ;;
        sfx) printf '%s' '*.[sS][fF][xX]' ;;
        *) printf '%s' "@($azp|*.[gG][dD][gG]|$sprite|*.[pP][iI][xX]|*.[sS][fF][xX])" ;;
    esac
}

# A word of the command line as the program will get it: quotes and backslashes taken away, a
# leading ~/ made the home folder. A word that would run anything when expanded is left as it is.
# Called in a command substitution, so that turning globbing off stays there.
_tarnwick_cli_dequote() {
    set -f
    local word=$1
    if [[ $word == *[\$\`\(\)\;\&\|\<\>]* ]]; then
        printf '%s' "$word"
        return
    fi
    [[ $word == \~/* ]] && word="\$HOME/${word:2}"
    eval "printf '%s' $word" 2>/dev/null || printf '%s' "$1"
}

# Offers the files the pattern takes (every file without one) and every folder, to go on into;
# sets _tarnwick_cli_file_count to the number of files offered.
_tarnwick_cli_files() {
    local cur=$1 pattern=$2 name
    local -a files=() folders=()
    local restore
    restore=$(shopt -p extglob)
    shopt -s extglob
    while IFS= read -r name; do
        # shellcheck disable=SC2053 # the pattern is matched as a pattern
        if [[ -d $name ]]; then
            folders+=("$name")
        elif [[ -z $pattern || ${name##*/} == $pattern ]]; then
            files+=("$name")
        fi
    done < <(compgen -f -- "$cur")
    eval "$restore"
    compopt -o filenames 2>/dev/null
    COMPREPLY=("${files[@]}" "${folders[@]}")
    _tarnwick_cli_file_count=${#files[@]}
}

# Offers the members of FILE whose names start with the word and are not named yet, quoted as
# the shell needs.
_tarnwick_cli_members() {
    local program=$1 family=$2 file=$3 cur=$4 name named
    shift 4
    local -a list=("$program")
    [[ -n $family ]] && list+=("$family")
    list+=(list "$file")
    while IFS= read -r name; do
        [[ $name == "$cur"* ]] || continue
        for named in "$@"; do
            [[ $name == "$named" ]] && continue 2
        done
        COMPREPLY+=("$(printf '%q' "$name")")
    done < <("${list[@]}" 2>/dev/null)
}

# Whether FILE is a sprite file: FAMILY says so, or, with none named, FILE's name.
_tarnwick_cli_is_sprite_file() {
    local family=$1 name=${2##*/} pattern restore taken=1
    [[ $family == sprite ]] && return 0
    [[ -n $family ]] && return 1
    pattern=$(_tarnwick_cli_patterns sprite)
    restore=$(shopt -p extglob)
    shopt -s extglob
    # shellcheck disable=SC2053 # the pattern is matched as a pattern
    [[ $name == $pattern ]] && taken=0
    eval "$restore"
    return "$taken"
}

_tarnwick_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local program
    program=$(_tarnwick_cli_dequote "${COMP_WORDS[0]}")
    local families="fx tanks gadget sprite pix sfx"
    local commands="list extract rebuild replace verify watch"
    local _tarnwick_cli_file_count=0
    COMPREPLY=()

    # The words before the one completed: [FAMILY] COMMAND [OPTION...] OPERAND...
    local family="" command="" word i=1
    local -a operands=()
    if ((i < COMP_CWORD)) && [[ " $families " == *" ${COMP_WORDS[i]} "* ]]; then
        family=${COMP_WORDS[i]}
        ((i++))
    fi
    if ((i < COMP_CWORD)); then
        command=${COMP_WORDS[i]}
        ((i++))
    fi
    local option_argument=""
    for (( ; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $option_argument ]]; then
            option_argument=""
        elif ((${#operands[@]} == 0)) && [[ $word == --to || $word == --from ]]; then
            option_argument=$word
        elif ((${#operands[@]} == 0)) && [[ $word == -* ]]; then
            :
        else
            operands+=("$(_tarnwick_cli_dequote "$word")")
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* && -z $family ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        elif [[ -z $family ]] && ((COMP_CWORD == 1)); then
            mapfile -t COMPREPLY < <(compgen -W "$families $commands" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi
    # After --help, --version or a word that is no command, nothing more is taken.
    [[ " $commands " == *" $command "* ]] || return
    if [[ -n $option_argument ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    if ((${#operands[@]} == 0)) && [[ $cur == -* ]]; then
        local options=""
        case $command in
            list) options="--long --json" ;;
            extract) options="--png --overwrite --to" ;;
            rebuild | watch) options="--from" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    case ${#operands[@]} in
        0)
            _tarnwick_cli_files "$cur" "$(_tarnwick_cli_patterns "$family")"
            # A file whose name says nothing is named with its family: with FAMILY given and
            # no file of its names there, every file is offered.
            ((_tarnwick_cli_file_count == 0)) && [[ -n $family ]] && _tarnwick_cli_files "$cur" ""
            ;;
        *)
            # A sprite file unpacks as one description of all of it: MEMBER does not apply.
            _tarnwick_cli_is_sprite_file "$family" "${operands[0]}" && return
            if [[ $command == extract || ($command == replace && ${#operands[@]} -eq 1) ]]; then
                _tarnwick_cli_members "$program" "$family" "${operands[0]}" "$cur" "${operands[@]:1}"
            elif [[ $command == replace && ${#operands[@]} -eq 2 ]]; then
                _tarnwick_cli_files "$cur" ""
            fi
            ;;
    esac
}

complete -F _tarnwick_cli tarnwick-cli
