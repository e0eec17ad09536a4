#!/bin/sh
# window_smoke.sh TESTBED SOURCE_DIR WORK: runs each smoke script in the window under Xvfb
# and headless, and compares readings and pictures.
set -u
exe=$1 src=$2 work=$3
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/dir"
status=0
for name in text graphics; do
  script=$src/smoke_$name.script
  program=$(sed -n 's/^# program: //p' "$script")
  for fe in window headless; do
    mkdir -p "$work/$fe-$name"
    (cd "$work/$fe-$name" &&
     if [ $fe = window ]; then
       timeout 50 xvfb-run -a -s "-screen 0 1024x768x24" "$exe" --frontend window --dir "$work/dir" \
         --script "$script" "$program" > readings.txt 2> stderr.txt
     else
       timeout 50 "$exe" --frontend headless --dir "$work/dir" --script "$script" "$program" \
         > readings.txt 2> stderr.txt
     fi
     echo $? > status.txt)
  done
  for f in status.txt readings.txt shot.png; do
    if ! cmp -s "$work/window-$name/$f" "$work/headless-$name/$f"; then
      echo "$name: $f differs between the window and headless"
      diff "$work/window-$name/$f" "$work/headless-$name/$f" | head -40
      cat "$work/window-$name/stderr.txt"
      status=1
    fi
  done
  [ "$(cat "$work/window-$name/status.txt")" = 0 ] || { echo "$name: exit status $(cat "$work/window-$name/status.txt")"; status=1; }
done
exit $status
