#!/bin/bash
# window_pixels.sh TESTBED WORK: what the X server shows after the window has sent only the
# parts that changed (typed lines, cursor blinks: small ones go as plain image requests) is
# what it shows after drawing everything again (an expose). The window is read back with
# xwd; the two may differ only in the cursor's cell, which blinks meanwhile. Skips (77)
# without xvfb-run, xdotool, xwd or python3.
set -u
exe=$1 work=$2
for tool in xvfb-run xdotool xwd python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/dir" "$work/home"
export PYTHONPATH=$(cd "$(dirname "$0")" && pwd)  # xwd.py
cat > "$work/run.script" <<'SCRIPT'
until Tastentest
type Hallo äöüß ÄÖÜ 0123456789
key F1
until Sondertaste 59
screen
wait 120s
SCRIPT
# The box holding every pixel that differs between two xwd dumps of one window.
cat > "$work/differ.py" <<'PY'
import sys, xwd
wa, ha, a, _ = xwd.read(open(sys.argv[1], 'rb').read())
wb, hb, b, _ = xwd.read(open(sys.argv[2], 'rb').read())
if (wa, ha) != (wb, hb):
    sys.exit(f"the window changed size: {wa}x{ha} and {wb}x{hb}")
xs, ys = [], []
for y in range(ha):
    if a[y] == b[y]:
        continue
    ys.append(y)
    xs += [x // 4 for x in range(0, wa * 4, 4) if a[y][x:x + 3] != b[y][x:x + 3]]
if not ys:
    print(wa, ha, 0, 0)
else:
    print(wa, ha, max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
PY
cat > "$work/inner.sh" <<'INNER'
set -u
exe=$1 work=$2
export HOME=$work/home XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
unset SDL_VIDEODRIVER
fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; kill $pid 2>/dev/null; exit 1; }
"$exe" --frontend window --dir "$work/dir" --script "$work/run.script" testtext \
  > "$work/readings.txt" 2> "$work/stderr.txt" &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --class farnglocke | head -1)
[ -n "$wid" ] || fail "no window"
for _ in $(seq 100); do grep -q "Sondertaste 59" "$work/readings.txt" && break; sleep 0.1; done
grep -q "Sondertaste 59" "$work/readings.txt" || fail "the typing did not arrive"
sleep 1  # a few cursor blinks, all sent as changes
xwd -id "$wid" -silent > "$work/changes.xwd"
# Unmapped and mapped again, the window is exposed and draws all of itself.
xdotool windowunmap --sync "$wid"
xdotool windowmap --sync "$wid"
sleep 0.5
xwd -id "$wid" -silent > "$work/whole.xwd"
read -r w h dw dh <<< "$(python3 "$work/differ.py" "$work/changes.xwd" "$work/whole.xwd")"
# A text cell of 80 columns and 25 rows, with a pixel of rounding.
[ "$dw" -le $((w / 80 + 2)) ] && [ "$dh" -le $((h / 25 + 2)) ] ||
  fail "the window sent in parts differs from the whole in a box of ${dw}x${dh} (window ${w}x${h})"
kill $pid
wait $pid 2>/dev/null
echo "window pixels under Xvfb: ok (${w}x${h}, differing ${dw}x${dh})"
INNER
timeout 80 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$exe" "$work"
