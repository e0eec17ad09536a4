#!/bin/bash
# window_overlay.sh TESTBED WORK: the window under Xvfb, keys sent with xdotool, the screen
# read back with xwd. The key overview (Ctrl+F1) and the notices (a screenshot's place, the
# lasting PAUSE) stand over the picture and go again; the title names the program in UTF-8;
# a [keys] line makes w the cursor key up. Skips (77) without xvfb-run, xdotool, xwd or
# python3.
set -u
exe=$1 work=$2
for tool in xvfb-run xdotool xwd python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/dir" "$work/home/Pictures"
export PYTHONPATH=$(cd "$(dirname "$0")" && pwd)  # xwd.py
cat > "$work/keys.ini" <<'INI'
[keys]
w = up
INI
cat > "$work/run.script" <<'SCRIPT'
until Tastentest
until Sondertaste 72 within 60s
screen
wait 120s
SCRIPT
# Counts the overlay's own shades in the screen (xwd, 32 bits a pixel): its box, its text, and
# where the text is (the lowest and highest row).
cat > "$work/shades.py" <<'PY'
import sys, xwd
width, height, rows, little = xwd.read(sys.stdin.buffer.read())
box = text = 0
top, bottom = height, -1
for y, row in enumerate(rows):
    for x in range(0, width * 4, 4):
        b, g, r = (row[x], row[x + 1], row[x + 2]) if little else (row[x + 3], row[x + 2], row[x + 1])
        if r == g == b == 0x10:
            box += 1
        elif r == g == b == 0xEE:
            text += 1
            top, bottom = min(top, y), max(bottom, y)
print(box, text, top, bottom)
PY
cat > "$work/inner.sh" <<'INNER'
set -u
exe=$1 work=$2
export HOME=$work/home XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
unset SDL_VIDEODRIVER
fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; kill $pid 2>/dev/null; exit 1; }
shades() { xwd -root -silent | python3 "$work/shades.py"; }
# Polls the screen (up to 10 s) until the condition $1 on box, text, top and bottom holds.
until_shades() {
  for _ in $(seq 20); do
    read -r box text top bottom <<< "$(shades)"
    eval "$1" && return 0
    sleep 0.3
  done
  fail "$2: $box $text $top $bottom"
}
"$exe" --frontend window --dir "$work/dir" --config "$work/keys.ini" --script "$work/run.script" \
  testtext > "$work/readings.txt" 2> "$work/stderr.txt" &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --class farnglocke | head -1)
[ -n "$wid" ] || fail "no window"
xdotool windowfocus --sync "$wid"
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$wid")" = "FARNGLOCKE – testtext" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$wid")" = "FARNGLOCKE – testtext" ] ||
  fail "the title is '$(xdotool getwindowname "$wid")'"
read -r box text _ _ <<< "$(shades)"
[ "$box" -eq 0 ] && [ "$text" -eq 0 ] || fail "something stands over the picture at the start"
sleep 1  # the program waits for keys
xdotool key w
for _ in $(seq 100); do grep -q "Sondertaste 72" "$work/readings.txt" && break; sleep 0.1; done
grep -q "Sondertaste 72" "$work/readings.txt" || fail "w did not become the cursor key up"

xdotool key ctrl+F1
# The box holds about twenty lines of text in the middle of the 768 rows of the screen.
until_shades '[ $box -gt 50000 ] && [ $text -gt 5000 ] && [ $top -lt 300 ] && [ $bottom -gt 468 ]' \
  "no key overview after Ctrl+F1"
xdotool key ctrl+F1
until_shades '[ $box -eq 0 ] && [ $text -eq 0 ]' "the key overview stayed"

xdotool key F12
# One line at the foot of the picture (its lower quarter), for a few seconds.
until_shades '[ $text -gt 500 ] && [ $top -gt 576 ]' "no notice after F12"
ls "$HOME/Pictures"/farnglocke-*.png >/dev/null 2>&1 || fail "no screenshot"
until_shades '[ $text -eq 0 ]' "the notice stayed"

xdotool key alt+Pause
until_shades '[ $text -gt 100 ] && [ $top -gt 576 ]' "no PAUSE"
sleep 5  # longer than a notice lasts
read -r box text top bottom <<< "$(shades)"
[ "$text" -gt 100 ] && [ "$top" -gt 576 ] || fail "PAUSE did not last: $box $text $top"
xdotool key alt+Pause
until_shades '[ $text -eq 0 ]' "PAUSE stayed after the pause"
grep -q "screenshot saved to $HOME/Pictures/farnglocke-" "$work/stderr.txt" ||
  fail "the screenshot was not said on stderr"
kill $pid
wait $pid 2>/dev/null
echo "window overlay under Xvfb: ok"
INNER
timeout 80 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$exe" "$work"
