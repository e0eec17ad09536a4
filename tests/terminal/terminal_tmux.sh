#!/bin/bash
# terminal_tmux.sh TESTBED WORK: drives the terminal frontend in a tmux pane.
set -u
exe=$1 work=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/dir"
export TMUX_TMPDIR=$work  # a server of our own
session=ft$$
# Each session gets a tmux server of its own: a session started right after the last one
# was killed may reach the old server while it exits ("server exited unexpectedly").
tmux_server=0
tmux() { command tmux -L "s$tmux_server" "$@"; }
fail() { echo "FAIL: $*"; tmux capture-pane -p -t $session 2>/dev/null; tmux kill-server 2>/dev/null; exit 1; }
# Polls the pane until it shows $1 (a fixed string), up to 10 s.
expect() {
  for _ in $(seq 100); do
    tmux capture-pane -p -t $session 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the pane never showed '$1'"
}
start() {
  rm -f "$work/status" "$work/after"
  tmux_server=$((tmux_server + 1))
  tmux new-session -d -s $session -x 100 -y 30 \
    "stty -g > '$work/before'; '$exe' --frontend terminal --dir '$work/dir' $1 & p=\$!; echo \$p > '$work/pid'; wait \$p; echo \$? > '$work/status'; stty -g > '$work/after'; sleep 30"
}
finished() {
  for _ in $(seq 100); do [ -s "$work/after" ] && break; sleep 0.1; done
  [ -s "$work/after" ] || fail "the program did not end"
  [ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), expected $1"
  cmp -s "$work/before" "$work/after" || fail "the terminal settings were not restored"
  tmux kill-session -t $session
}

# Keys, German letters, a function key, a graphics program, the DOS prompt, exit.
start testtext
expect "Tastentest"
tmux send-keys -t $session 'Hallo'
tmux send-keys -t $session -l 'äöüß'
tmux send-keys -t $session F1
expect "Halloäöüß"
expect "Sondertaste 59"
tmux send-keys -t $session Right
expect "Sondertaste 77"
tmux send-keys -t $session g  # starting a program takes the PC a second
blocks=no
for _ in $(seq 100); do
  tmux capture-pane -p -t $session | grep -q '[▀▄▌▐▖▗▘▝▙▚▛▜▞▟█]' && { blocks=yes; break; }
  sleep 0.1
done
[ $blocks = yes ] || fail "no block characters in the graphics mode"
expect "G r a f i k"  # text on the graphics screen as characters, two cells each
tmux send-keys -t $session x
expect "Tastentest"
tmux send-keys -t $session Escape
expect "A>"
tmux send-keys -t $session 'exit' Enter
finished 0

# The terminal's own keys: the key overview (F12 and Ctrl+F1) over the screen and gone
# again, notices on the status line below the PC's screen, a print job's place said there
# and on stderr only after the terminal is given back, Ctrl+\ ends the run with status 0.
start testtext
expect "Tastentest"
tmux send-keys -t $session F12
expect "Ctrl+\\          end at once"
tmux send-keys -t $session F12
for _ in $(seq 50); do
  tmux capture-pane -p -t $session | grep -qF "end at once" || break
  sleep 0.1
done
tmux capture-pane -p -t $session | grep -qF "end at once" && fail "F12 did not take the overview away"
tmux send-keys -t $session C-F1
expect "the key overview on/off"
tmux send-keys -t $session C-F1
tmux send-keys -t $session C-F8
expect "sound off (Ctrl+F8)"
[ "$(tmux capture-pane -p -t $session | tail -1 | sed 's/^ *//')" = "sound off (Ctrl+F8)" ] ||
  fail "the notice is not on the last row"
tmux send-keys -t $session d
expect "gedruckt"
expect "printed to $work/dir/DRUCK-"
tmux capture-pane -p -t $session | grep -qF "farnglocke: printed" &&
  fail "stderr was written over the screen"
# The notice stood on the row below the PC's screen: its 25 rows are all still there.
tmux capture-pane -p -t $session | sed -n 3p | grep -q "^ *Tastentest" ||
  fail "the screen moved"
tmux send-keys -t $session 'C-\'
for _ in $(seq 100); do [ -s "$work/after" ] && break; sleep 0.1; done
tmux capture-pane -p -t $session | grep -qF "farnglocke: printed to $work/dir/DRUCK-" ||
  fail "the print job was not said on stderr after the run"
finished 0

# A signal ends the run cleanly and gives the terminal back.
start testtext
expect "Tastentest"
kill -TERM "$(cat "$work/pid")"
finished 143
tmux kill-server 2>/dev/null
echo "terminal frontend under tmux: ok"
