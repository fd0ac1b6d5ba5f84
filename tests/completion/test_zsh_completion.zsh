#!/usr/bin/env zsh
# Loads _tracksnip with compinit in an interactive zsh on a pseudo-terminal, presses TAB after a
# line and checks the candidates offered, with fake-tracksnip first on PATH as tracksnip.
# Usage: test_zsh_completion.zsh COMPLETION_DIR
emulate -R zsh
setopt err_return no_unset pipe_fail
zmodload zsh/zpty

compdir=${1:A}
here=${0:A:h}
tmp=$(mktemp -d)
trap 'rm -rf $tmp' EXIT
mkdir -p $tmp/bin $tmp/work/sub
ln -s $here/fake-tracksnip $tmp/bin/tracksnip
touch $tmp/work/{song.mid,b.MIDI,c.kar,d.rmi,notes.txt,song.midx,'my song.mid',bad.mid}

# The shell under test: every candidate that reaches compadd is printed as a line "HIT:word"
# between two marker lines, and the shell exits once the completion is done.
cat >$tmp/.zshrc <<EOF
PS1= PS2= RPS1=
path=($tmp/bin \$path)
fpath=($compdir \$fpath)
cd $tmp/work
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' insert-tab false
compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "\$@"; return; fi
  local -a hits
  builtin compadd -A hits "\$@"
  (( \$#hits )) && print -rl -- HIT:\${^hits}
  builtin compadd "\$@"
}
_test_begin() { print -r -- '<<begin>>' }
_test_end() { print -r -- '<<end>>'; exit }
bindkey '^I' complete-word
EOF

# complete LINE: the sorted candidates after typing LINE and TAB, on one line.
complete() {
  local out= chunk
  zpty t "ZDOTDIR=$tmp TERM=dumb zsh -d -i"
  zpty -w t 'compprefuncs=(_test_begin) comppostfuncs=(_test_end)'
  zpty -n -w t "$1"$'\t'
  local -i deadline=$(( SECONDS + 10 ))
  while (( SECONDS < deadline )) && [[ $out != *'<<end>>'* ]]; do
    zpty -r -t t chunk && out+=$chunk || sleep 0.05
  done
  zpty -d t
  out=${out//$'\r'/}
  out=${out#*'<<begin>>'}
  print -r -- ${(j: :)${(o)${(M)${(f)out}:#HIT:*}#HIT:}}
}

integer pass=0 fail=0
check() {
  local got
  got=$(complete $2) || got="(no answer)"
  if [[ $got == $1 ]]; then
    (( ++pass ))
  else
    (( ++fail ))
    print -r -- "FAIL: [$2] gave [$got], wanted [$1]"
  fi
}

setopt no_err_return
check '-trim -trks' 'tracksnip -tr'
check '--help --version -files-from' 'tracksnip song.mid --'  # zsh's matcher for options takes - as a word's end
check 'sub' 'tracksnip -outdir s'
check 'b.MIDI bad.mid c.kar d.rmi my\ song.mid song.mid sub' 'tracksnip -trks 1 '
check '1 2 3' 'tracksnip song.mid -trks '
check '1 2 3' 'tracksnip -trim my\ song.mid -notrks '
check '1 3' 'tracksnip song.mid -trks 2,'
check '1 10 2' 'tracksnip song.mid out.mid -nochns '
check '' 'tracksnip song.mid -fromsec '
check '8bars 8beats 8s 8ticks' 'tracksnip song.mid -every 8'
check 'Chorus Verse\ 1' 'tracksnip song.mid -frommarker '
check '' 'tracksnip bad.mid -trks '
check '1 10 11 12 13 14 15 16 2 3 4 5 6 7 8 9' 'tracksnip bad.mid -chns '
print -r -- "$pass passed, $fail failed"
(( fail == 0 ))
