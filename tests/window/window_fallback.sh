#!/bin/bash
# window_fallback.sh EXE SOURCE_DIR WORK: with a display that does not exist, a window asked
# for (command line or settings file) fails with one line and status 2, and the default
# plays in the terminal and says so once (under tmux; skipped without it). A --dir without
# SPIELE.DAT is said once, nothing is written there. --help and an unknown program name the
# programs.
set -u
exe=$1 src=$2 work=$3  # EXE: the test build's executable (testtext too)
rm -rf "$work" && mkdir -p "$work/dir" "$work/empty" "$work/config/farnglocke"
export HOME=$work XDG_CONFIG_HOME=$work/config TMUX_TMPDIR=$work
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
cp "$src/assets/SPIELE.DAT" "$work/dir/"
# A display number that no X server has.
export DISPLAY=:$((50000 + $$ % 10000))
status=0
fail() { echo "FAIL: $*"; status=1; }
# Each session gets a tmux server of its own: a session started right after the last one
# was killed may reach the old server while it exits ("server exited unexpectedly").
tmux_server=0
tmux() { command tmux -L "s$tmux_server" "$@"; }
# stderr without the leak checker's table of suppressions (sanitizer builds print it).
own_lines() {
  grep -cvE '^$|^-+$|^Suppressions used:|^ +count +bytes +template|^ +[0-9]+ +[0-9]+ ' "$1"
}
one_line_2() {  # NAME: status 2 and exactly one line on stderr
  [ "$(cat "$work/$1.status")" = 2 ] && [ "$(own_lines "$work/$1.err")" -eq 1 ] ||
    fail "$1: status $(cat "$work/$1.status"), stderr: $(cat "$work/$1.err")"
}

timeout 10 "$exe" --frontend window --dir "$work/dir" spiele > /dev/null 2> "$work/cli.err" < /dev/null
echo $? > "$work/cli.status"
one_line_2 cli
env -u DISPLAY timeout 10 "$exe" --frontend window --dir "$work/dir" spiele > /dev/null \
  2> "$work/unset.err" < /dev/null
echo $? > "$work/unset.status"
one_line_2 unset
printf '[display]\nfrontend = window\n' > "$work/config/farnglocke/farnglocke.ini"
timeout 10 "$exe" --dir "$work/dir" spiele > /dev/null 2> "$work/file.err" < /dev/null
echo $? > "$work/file.status"
one_line_2 file
rm "$work/config/farnglocke/farnglocke.ini"

"$exe" --help > "$work/help.out" 2>&1 || fail "--help: status $?"
for want in "knusp" "zugwelt" "Ctrl+F1" "Ctrl+\\" "hilfe"; do
  grep -qF -- "$want" "$work/help.out" || fail "--help does not name $want"
done
"$exe" --frontend headless --script /dev/null knsup > /dev/null 2> "$work/name.err"
echo $? > "$work/name.status"
one_line_2 name
grep -q "no program named 'knsup'; the programs are spiele, .*knusp" "$work/name.err" ||
  fail "an unknown program: $(cat "$work/name.err")"

if type -P tmux >/dev/null; then
  session=ff$$
  # The default frontend: no window opens, so the terminal; then a --dir without the list.
  for case in fallback empty; do
    dir=$work/dir
    [ $case = empty ] && dir=$work/empty
    rm -f "$work/after"
    tmux_server=$((tmux_server + 1))
    tmux new-session -d -s $session -x 100 -y 30 \
      "'$exe' --dir '$dir' testtext 2> '$work/$case.err'; touch '$work/after'; sleep 30"
    sleep 3
    tmux send-keys -t $session 'C-\'
    for _ in $(seq 100); do [ -e "$work/after" ] && break; sleep 0.1; done
    tmux kill-session -t $session
  done
  tmux kill-server 2>/dev/null
  [ "$(grep -c "playing in the terminal" "$work/fallback.err")" -eq 1 ] ||
    fail "the fallback was not said once: $(cat "$work/fallback.err")"
  grep -q "SPIELE.DAT" "$work/fallback.err" && fail "SPIELE.DAT was there: $(cat "$work/fallback.err")"
  [ "$(grep -c "has no SPIELE.DAT" "$work/empty.err")" -eq 1 ] ||
    fail "a folder without SPIELE.DAT was not said once: $(cat "$work/empty.err")"
  [ -z "$(ls -A "$work/empty")" ] || fail "something was written into the --dir: $(ls -A "$work/empty")"
else
  echo "tmux not installed: the terminal fallback is not tried"
fi
exit $status
