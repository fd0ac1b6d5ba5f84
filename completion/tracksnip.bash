# bash completion for tracksnip                                   -*- shell-script -*-
#
# Completes the option names, MIDI files (.mid .midi .rmi .kar, and folders) for the file
# arguments, after -trks/-notrks and -chns/-nochns the track and channel numbers and after
# -frommarker/-tomarker the marker names of the MIDI file already on the command line, as
# `tracksnip -list -json FILE` reports them, after -every the units of a length, after -outdir
# folders, and after -files-from, -report and -roll any file.
# Works in plain bash; uses bash-completion's _filedir when it is loaded.

_tracksnip_value_options='-trks -notrks -chns -nochns -from -to -fromsec -tosec -frombeat -tobeat
  -frombar -tobar -frommarker -tomarker -every -hop -maxpieces -replace -outdir -files-from -j -report -roll -rollwidth'
_tracksnip_flag_options='-h --help -ver --version -list -json -chase -restrike -trim -nofiller'

# Reads the JSON listing on standard input and prints "t<TAB>number<TAB>name" for each track,
# "c<TAB>number" for each channel used by any track and "m<TAB>text" for each marker name. A small scanner rather than a pattern
# search, so that a "number" or "channels" key inside a string or a nested object is not taken.
# shellcheck disable=SC2016 # awk's own $0, not the shell's
_tracksnip_json_awk='
function tracks(depth) { return d >= depth && type[1] == "{" && type[2] == "[" && under[2] == "tracks" && type[3] == "{" }
function value(v, quoted) {
  if (d == 3 && tracks(3)) {
    if (key[3] == "number" && !quoted && v ~ /^[0-9]+$/) tnum = v
    if (key[3] == "name" && quoted) tname = v
  } else if (d == 4 && tracks(4) && type[4] == "[" && under[4] == "channels" && !quoted && v ~ /^[0-9]+$/)
    chan[v + 0] = 1
  else if (d == 3 && type[1] == "{" && type[2] == "[" && under[2] == "markers" && type[3] == "{" && key[3] == "text" && quoted && !(v in seen)) {
    seen[v] = 1; printf "m\t%s\n", v
  }
}
{
  n = length($0); i = 1
  while (i <= n) {
    ch = substr($0, i, 1)
    if (ch == "\"") {
      str = ""; j = i + 1
      while (j <= n) {
        c = substr($0, j, 1)
        if (c == "\\") { str = str substr($0, j + 1, 1); j += 2; continue }
        if (c == "\"") break
        str = str c; j++
      }
      i = j + 1
      if (d > 0 && type[d] == "{" && want[d]) { key[d] = str; want[d] = 0 } else value(str, 1)
    } else if (ch == "{" || ch == "[") {
      d++; type[d] = ch; key[d] = ""; want[d] = (ch == "{")
      under[d] = (d > 1 && type[d - 1] == "{") ? key[d - 1] : ""
      if (d == 3 && tracks(3)) { tnum = ""; tname = "" }
      i++
    } else if (ch == "}" || ch == "]") {
      if (d == 3 && tracks(3) && tnum != "") printf "t\t%s\t%s\n", tnum, tname
      if (d > 0) d--
      i++
    } else if (ch ~ /[-0-9]/) {
      j = i; while (j <= n && substr($0, j, 1) ~ /[-+0-9.eE]/) j++
      value(substr($0, i, j - i), 0); i = j
    } else {
      if (ch == "," && d > 0 && type[d] == "{") want[d] = 1
      i++
    }
  }
}
END { for (c = 0; c < 256; c++) if (c in chan) printf "c\t%d\n", c }
'

# Removes the shell quoting of one word as typed: '...', "..." and backslashes.
_tracksnip_dequote() {
    local w=$1 out=
    case $w in
        \'*\') w=${w:1:${#w}-2} ;;
        \"*\") w=${w:1:${#w}-2} ;;
    esac
    while [[ $w == *\\* ]]; do
        out+=${w%%\\*}
        w=${w#*\\}
        out+=${w:0:1}
        w=${w:1}
    done
    printf '%s' "$out$w"
}

# The MIDI file on the command line: the first word other than the one being completed that
# is neither an option nor an option's value and names a readable file.
_tracksnip_input() {
    local i w skip=
    for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
        w=${COMP_WORDS[i]}
        if [[ -n $skip ]]; then skip=; continue; fi
        if [[ " ${_tracksnip_value_options//$'\n'/ } " == *" $w "* ]]; then skip=1; continue; fi
        ((i == COMP_CWORD)) && continue
        [[ $w == -?* ]] && continue
        w=$(_tracksnip_dequote "$w")
        # shellcheck disable=SC2088 # the tilde as typed, unexpanded
        [[ $w == "~/"* ]] && w=$HOME/${w#"~/"}
        if [[ -f $w && -r $w ]]; then printf '%s' "$w"; return 0; fi
    done
    return 1
}

# Runs the listing of FILE and prints the scanner's lines; fails when tracksnip fails.
# It runs in an empty folder, so a tracksnip too old to know -list, which takes the last two
# arguments as input and output, finds no input named "-json" and stops before writing.
_tracksnip_listing() {
    local file=$1 cmd dir json rc
    cmd=$(type -P -- "$(_tracksnip_dequote "${COMP_WORDS[0]}")") || return 1
    [[ $cmd == /* ]] || cmd=$PWD/$cmd
    [[ $file == /* ]] || file=$PWD/$file
    dir=$(mktemp -d 2>/dev/null) || return 1
    if type -P timeout >/dev/null; then
        json=$(cd "$dir" && timeout 5 "$cmd" -list -json "$file" </dev/null 2>/dev/null)
    else
        json=$(cd "$dir" && "$cmd" -list -json "$file" </dev/null 2>/dev/null)
    fi
    rc=$?
    rmdir "$dir" 2>/dev/null
    ((rc == 0)) || return 1
    printf '%s\n' "$json" | awk "$_tracksnip_json_awk"
}

# Completes the last element of a comma-separated list of numbers, leaving out those
# already in the list.
_tracksnip_numbers() {
    local cur=$1 prefix='' last n
    shift
    [[ $cur == *,* ]] && prefix=${cur%,*},
    last=${cur##*,}
    for n in "$@"; do
        [[ ",$prefix" == *",$n,"* ]] && continue
        [[ $n == "$last"* ]] && COMPREPLY+=("$prefix$n")
    done
}

_tracksnip_files() {
    local cur=$1 f
    if declare -F _filedir >/dev/null; then
        _filedir '@(mid|midi|rmi|kar)'
        return
    fi
    local IFS=$'\n'
    for f in $(compgen -f -- "$cur"); do
        if [[ -d $f ]]; then
            COMPREPLY+=("$f")
        else
            case ${f,,} in *.mid | *.midi | *.rmi | *.kar) COMPREPLY+=("$f") ;; esac
        fi
    done
    compopt -o filenames 2>/dev/null
}

_tracksnip() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' input kind num
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local -a tracks=() channels=()
    COMPREPLY=()

    case $prev in
        -trks | -notrks | -chns | -nochns)
            if input=$(_tracksnip_input); then
                while IFS=$'\t' read -r kind num _; do
                    case $kind in
                        t) tracks+=("$num") ;;
                        c) channels+=("$num") ;;
                    esac
                done < <(_tracksnip_listing "$input")
            fi
            if [[ $prev == *trks ]]; then
                _tracksnip_numbers "$cur" "${tracks[@]}"
            else
                ((${#channels[@]})) || channels=({1..16})
                _tracksnip_numbers "$cur" "${channels[@]}"
            fi
            return 0
            ;;
        -frommarker | -tomarker)
            local want text quoted
            want=$(_tracksnip_dequote "$cur")
            if input=$(_tracksnip_input); then
                while IFS=$'\t' read -r kind text; do
                    [[ $kind == m && $text == "$want"* ]] || continue
                    printf -v quoted '%q' "$text"
                    COMPREPLY+=("$quoted")
                done < <(_tracksnip_listing "$input")
            fi
            return 0
            ;;
        -outdir)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return 0
            ;;
        -files-from | -report | -roll)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0
            ;;
        -every | -hop)
            # A number, then its unit; or minutes and seconds, which take none.
            if [[ $cur =~ ^[0-9]+(\.[0-9]*)?([a-z]*)$ ]]; then
                local number=${cur%"${BASH_REMATCH[2]}"} unit
                for unit in s bars beats ticks; do
                    [[ $unit == "${BASH_REMATCH[2]}"* ]] && COMPREPLY+=("$number$unit")
                done
            fi
            return 0
            ;;
    esac
    if [[ " ${_tracksnip_value_options//$'\n'/ } " == *" $prev "* ]]; then
        return 0
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_tracksnip_value_options $_tracksnip_flag_options" -- "$cur")
        return 0
    fi
    _tracksnip_files "$cur"
    return 0
}

complete -F _tracksnip tracksnip
