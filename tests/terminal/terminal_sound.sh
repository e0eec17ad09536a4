#!/bin/bash
# terminal_sound.sh TESTBED WORK: the terminal frontend's speaker reaches the sound server.
# A PulseAudio server of our own with a null sink; the program plays a scale and the sink's
# monitor must hear it, and hear nothing with --mute. Skips (77) without tmux, pulseaudio,
# pactl, parec or python3.
set -u
exe=$1 work=$2
for tool in tmux pulseaudio pactl parec python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/dir" "$work/home" "$work/run" "$work/config"
export TMUX_TMPDIR=$work HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
unset SDL_AUDIODRIVER
socket=$work/pulse.sock
export PULSE_SERVER=unix:$socket
session=fs$$
# Each session gets a tmux server of its own: a session started right after the last one
# was killed may reach the old server while it exits ("server exited unexpectedly").
tmux_server=0
tmux() { command tmux -L "s$tmux_server" "$@"; }
# Without shared memory: some containers' shared memory loses the client's samples.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
  -L "module-null-sink sink_name=farn$$" > "$work/pulse.log" 2>&1 &
pulse=$!
cleanup() { tmux kill-server 2>/dev/null; kill $pulse 2>/dev/null; wait $pulse 2>/dev/null; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; tmux capture-pane -p -t $session 2>/dev/null; exit 1; }
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "no PulseAudio server: skipped"; cat "$work/pulse.log"; exit 77; }
# Polls the pane until it shows $1 (a fixed string) on at least ${2:-1} lines, up to 10 s.
expect() {
  for _ in $(seq 100); do
    [ "$(tmux capture-pane -p -t $session 2>/dev/null | grep -cF -- "$1")" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  fail "the pane never showed '$1'"
}
# The loudest sample the sink heard while the program played its scale again ($1: options),
# into $work/loudest (not through a command substitution, whose pipe the program would keep).
loudest() {
  tmux_server=$((tmux_server + 1))
  tmux new-session -d -s $session -x 100 -y 30 \
    "'$exe' --frontend terminal --dir '$work/dir' $1 testsound; sleep 30"
  expect "A>"
  pactl list sink-inputs | grep -q 'application.name = "farnglocke' ||
    fail "no sound stream of the program on the server"
  # A fresh null sink passes nothing for the first seconds of a stream: the scale played at
  # the start goes unheard, so the one measured is played again a little later.
  sleep 2
  # Records for a fixed time that covers the load and the scale with room to spare.
  timeout 4 parec -d farn$$.monitor --format=s16le --channels=1 --rate=8000 --raw \
    > "$work/rec.raw" 2> "$work/parec.err" &
  local rec=$!
  sleep 0.3
  tmux send-keys -t $session 'testsound' Enter
  expect "Ende" 2
  wait $rec
  tmux kill-session -t $session
  python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
n = len(d) // 2
print(max([abs(x) for x in struct.unpack('<%dh' % n, d[:2 * n])] or [0]))" "$work/rec.raw" > "$work/loudest"
}
# Wake-ups a second of every thread of the program (the pane's shell's child) over 2 s.
wakeups() {
  local pane pid before after
  pane=$(tmux list-panes -t $session -F '#{pane_pid}')
  pid=$(ps -o pid= --ppid "$pane" | head -1 | tr -d ' ')
  switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
  before=$(switches)
  sleep 2
  after=$(switches)
  echo $(((after - before) / 2))
}
# Long after its sound the program lets the sound server be: an open device, even a paused
# one, wakes the sound library's thread a thousand times a second.
tmux_server=$((tmux_server + 1))
tmux new-session -d -s $session -x 100 -y 30 \
  "'$exe' --frontend terminal --dir '$work/dir' testsound; sleep 30"
expect "A>"
playing=$(wakeups)
sleep 5
idle=$(wakeups)
tmux kill-session -t $session
[ "$idle" -lt 100 ] || fail "still $idle wake-ups a second long after the sound ($playing just after it)"

loudest ""; loud=$(cat "$work/loudest")
[ "$loud" -gt 1000 ] || fail "the scale was not heard (loudest sample $loud)"
loudest "--volume 50"; quiet=$(cat "$work/loudest")
[ "$quiet" -lt $((loud / 2)) ] && [ "$quiet" -gt 0 ] ||
  fail "volume 50 is not quieter: $quiet against $loud"
loudest "--mute"; muted=$(cat "$work/loudest")
[ "$muted" -lt 50 ] || fail "--mute still plays (loudest sample $muted)"
echo "terminal sound through PulseAudio: ok (loudest $loud, at volume 50 $quiet, muted $muted)"
echo "wake-ups a second: $playing just after the sound, $idle long after"
