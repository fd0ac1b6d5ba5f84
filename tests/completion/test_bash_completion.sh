#!/usr/bin/env bash
# Drives _tracksnip as bash would on a TAB, with fake-tracksnip first on PATH as tracksnip,
# and checks the candidates.
# Usage: test_bash_completion.sh COMPLETION_FILE [TRACKSNIP_BINARY]
set -uo pipefail
completion=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
real_tracksnip=${2:+$(realpath "$2")}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/work/sub" "$tmp/work/.hidden"
cd "$tmp/work" || exit 1
touch song.mid b.MIDI c.kar d.rmi notes.txt song.midx "my song.mid" bad.mid

ln -s "$here/fake-tracksnip" "$tmp/bin/tracksnip"
export TRACKSNIP_LOG=$tmp/log
PATH=$tmp/bin:$PATH

pass=0 fail=0
# check EXPECTED WORD... : completes the word marked with a leading ^, else the last one;
# EXPECTED is the sorted candidates.
check() {
    local expected=$1 got i
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    for i in "${!COMP_WORDS[@]}"; do
        [[ ${COMP_WORDS[i]} == ^* ]] && COMP_CWORD=$i COMP_WORDS[i]=${COMP_WORDS[i]#^}
    done
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tracksnip
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
    if [[ $got == "$expected" ]]; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        echo "FAIL: [$*] gave [$got], wanted [$expected]"
    fi
}

run_cases() {
    # option names
    check "-trim -trks" tracksnip -tr
    check "-frombar -frombeat" tracksnip song.mid -fromb
    check "-frommarker" tracksnip song.mid -fromba -fromm
    check "--help --version" tracksnip --
    # folders after -outdir, any file after -files-from
    check "sub" tracksnip -outdir s
    check "notes.txt" tracksnip -files-from n
    # the file arguments: MIDI files and folders only
    check ".hidden b.MIDI bad.mid c.kar d.rmi my song.mid song.mid sub" tracksnip ""
    check "song.mid sub" tracksnip -trks 1 s
    check "song.mid" tracksnip -chns 2 song.mid song.m
    # track numbers of the file on the line, wherever it stands
    check "1 2 3" tracksnip song.mid -trks ""
    check "1 2 3" tracksnip -trim "'my song.mid'" -notrks ""
    check "1 2 3" tracksnip -chns 1 my\\\ song.mid -trks ""
    check "2,1 2,3" tracksnip -trks ^2, song.mid
    check "1,3,2" tracksnip -notrks ^1,3, song.mid
    # channel numbers: the union over the tracks
    check "1 10 2" tracksnip song.mid out.mid -chns ""
    check "1 10" tracksnip song.mid -nochns 1
    check "1,10" tracksnip song.mid -chns 1,1
    # free values get nothing, and a value is not taken for the input
    check "" tracksnip song.mid -fromsec ""
    check "1bars 1beats 1s 1ticks" tracksnip song.mid -every 1
    check "2.5bars 2.5beats" tracksnip -every 2.5b
    check "" tracksnip -every 1:3
    # marker names of the file on the line, each once, quoted for the shell
    check "Chorus Verse\\ 1" tracksnip song.mid -frommarker ""
    check "Verse\\ 1" tracksnip -tomarker ^V song.mid
    check "" tracksnip bad.mid -frommarker ""
    check "" tracksnip -frommarker song.mid -trks ""
    # fallback when the listing fails: no track numbers, channels 1 to 16
    check "" tracksnip bad.mid -trks ""
    check "1 10 11 12 13 14 15 16 2 3 4 5 6 7 8 9" tracksnip bad.mid -chns ""
    check "1 10 11 12 13 14 15 16" tracksnip -nochns ^1 bad.mid
    check "1 10 11 12 13 14 15 16 2 3 4 5 6 7 8 9" tracksnip -chns ""
}

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p tracksnip) == "complete -F _tracksnip tracksnip" ]] \
    || { echo "FAIL: not registered: $(complete -p tracksnip 2>&1)"; fail=$((fail + 1)); }
run_cases

# The listing ran in an empty folder, with the input given as an absolute path.
: >"$TRACKSNIP_LOG"
check "1 2 3" tracksnip song.mid -trks ""
log=$(cat "$TRACKSNIP_LOG")
dir=${log%%|*}
if [[ ${log#*|} != "-list -json $tmp/work/song.mid" || $dir == "$tmp/work" || -e $dir ]]; then
    echo "FAIL: listing call was [$log]"; fail=$((fail + 1))
fi

# With no tracksnip at all, the fallback.
PATH=/usr/bin:/bin check "1 10 11 12 13 14 15 16" tracksnip song.mid -chns 1

# The real program, whatever it knows of -list, leaves the file on the line as it was.
if [[ -n $real_tracksnip ]]; then
    mkdir "$tmp/real"
    ln -s "$real_tracksnip" "$tmp/real/tracksnip"
    printf 'MThd\0\0\0\6\0\0\0\1\1\340' >real.mid
    touch ./-json
    before=$(md5sum real.mid)
    PATH=$tmp/real:$PATH
    COMP_WORDS=(tracksnip real.mid -chns "") COMP_CWORD=3 COMPREPLY=()
    _tracksnip
    PATH=$tmp/bin:${PATH#"$tmp/real:"}
    if [[ $(md5sum real.mid) != "$before" || ${#COMPREPLY[@]} -eq 0 ]]; then
        echo "FAIL: with the real tracksnip: [${COMPREPLY[*]}], $(md5sum real.mid)"; fail=$((fail + 1))
    fi
    rm -f ./-json real.mid
fi

# The same cases through bash-completion's _filedir, where it is installed.
bc=/usr/share/bash-completion/bash_completion
if [[ -r $bc ]]; then
    # shellcheck source=/dev/null
    source "$bc"
    # shellcheck source=/dev/null
    source "$completion"
    run_cases
else
    echo "bash-completion not installed: plain bash only"
fi

echo "$pass passed, $fail failed"
((fail == 0))
