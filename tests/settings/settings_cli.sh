#!/bin/sh
# settings_cli.sh EXE SOURCE_DIR WORK: the settings file as the executable reads it: one
# warning a bad value, the command line over the file, nothing near the real ~/.config.
set -u
exe=$1 src=$2 work=$3
here=$src/tests/settings
rm -rf "$work" && mkdir -p "$work/dir" "$work/home"
cp "$src/assets/SPIELE.DAT" "$work/dir/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/xdg"
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }
run() {  # run NAME ARGS...: headless in $work/dir, stdout and stderr kept as NAME.out/.err
  name=$1; shift
  "$exe" --frontend headless --dir "$work/dir" "$@" > "$name.out" 2> "$name.err"
  echo $? > "$name.status"
}
shot() {  # shot NAME ARGS...: the menu's picture as NAME.png
  pic=$1; shift
  run "$pic" "$@" --script "$here/shot.script" spiele
  mv shot.png "$pic.png" 2>/dev/null || fail "$pic: no picture"
  [ "$(cat "$pic.status")" = 0 ] || fail "$pic: exit status $(cat "$pic.status"): $(cat "$pic.err")"
}

# mono from the file; --no-mono on the command line wins over it.
printf '[display]\nmono = true\n' > mono.ini
shot colour
shot mono_file --config mono.ini
shot mono_overruled --config mono.ini --no-mono
cmp -s colour.png mono_file.png && fail "mono = true in the file did not give the mono adapter"
cmp -s colour.png mono_overruled.png || fail "--no-mono did not win over the file"

# A bad value: one warning line naming file, line and setting; the run goes on.
printf '# mine\n[sound]\nvolume = loud\n[display]\nmono = true\n' > bad.ini
shot bad --config bad.ini
[ "$(wc -l < bad.err)" -eq 1 ] || fail "bad value: expected one warning line, got: $(cat bad.err)"
grep -q "bad.ini:3: volume" bad.err || fail "the warning does not name the line: $(cat bad.err)"
cmp -s mono_file.png bad.png || fail "the good settings beside a bad one were not taken"

# The printer: the file's destination, and the command line's over it.
printf '[printer]\nprinter = %s\n' "$work/from-file.txt" > printer.ini
run print_file --config printer.ini --script "$src/tests/biorhythmus/leap.script" biorhythmus
[ -s from-file.txt ] || fail "printer = FILE in the settings file was not used: $(cat print_file.err)"
size=$(wc -c < from-file.txt)
run print_cli --config printer.ini --printer "$work/from-cli.txt" \
  --script "$src/tests/biorhythmus/leap.script" biorhythmus
[ -s from-cli.txt ] || fail "--printer did not win over the file"
[ "$(wc -c < from-file.txt)" = "$size" ] || fail "the file's printer got the job as well"
grep -q "appended to $work/from-cli.txt, as a PDF $work/dir/DRUCK-" print_cli.err ||
  fail "where the job went was not said: $(cat print_cli.err)"

# --config names a file that is not there: one line, status 2, and nothing is created.
run new --config "$work/new/farnglocke.ini" --script "$here/shot.script" spiele
[ "$(cat new.status)" = 2 ] && [ "$(wc -l < new.err)" -eq 1 ] ||
  fail "--config MISSING: status $(cat new.status), $(cat new.err)"
[ -e "$work/new" ] && fail "--config MISSING created its folder"
# --script names a directory: one line, status 2 (not an empty script).
run script_dir --script "$work/dir" spiele
[ "$(cat script_dir.status)" = 2 ] && [ "$(wc -l < script_dir.err)" -eq 1 ] ||
  fail "--script DIR: status $(cat script_dir.status), $(cat script_dir.err)"

# Bad values on the command line: one line, status 2.
for case in "--volume 101" "--aspect round" "--phosphor blue" "--scaling big" "--frontend auto"; do
  # shellcheck disable=SC2086
  "$exe" --frontend headless --script "$here/shot.script" $case spiele > /dev/null 2> cli.err
  s=$?
  [ $s -eq 2 ] && [ "$(wc -l < cli.err)" -eq 1 ] || fail "$case: status $s, $(cat cli.err)"
done
# An explicit settings file that cannot be read: one line, status 2.
"$exe" --frontend headless --config "$work/dir" --script "$here/shot.script" spiele > /dev/null 2> cli.err
s=$?
[ $s -eq 2 ] && [ "$(wc -l < cli.err)" -eq 1 ] || fail "--config DIR: status $s, $(cat cli.err)"

# Headless runs without --config neither read nor write the usual file.
[ -e "$XDG_CONFIG_HOME/farnglocke/farnglocke.ini" ] && fail "a headless run wrote the settings file"

# A window run for a person (SDL's dummy driver, stopped after a second; no script, as
# scripted runs leave the usual file alone): its first start writes the usual file, and a
# bad value in it is one warning.
window() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1 "$exe" --frontend window \
    --dir "$work/dir" spiele > window.out 2> window.err
}
window
if [ -e "$XDG_CONFIG_HOME/farnglocke/farnglocke.ini" ]; then
  cmp -s "$XDG_CONFIG_HOME/farnglocke/farnglocke.ini" "$here/defaults.ini" ||
    fail "the first window run did not write the commented defaults"
  printf 'aspect = wide\n' >> "$XDG_CONFIG_HOME/farnglocke/farnglocke.ini"
  window
  [ "$(grep -c aspect window.err)" -eq 1 ] || fail "window: expected one warning: $(cat window.err)"
else
  echo "no window on the dummy driver: $(cat window.err)"
fi
# A scripted window run neither reads nor writes it.
rm -r "$XDG_CONFIG_HOME"
printf 'wait 10ms\n' > tiny.script
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" --frontend window --dir "$work/dir" \
  --script tiny.script spiele > /dev/null 2>&1
[ -e "$XDG_CONFIG_HOME" ] && fail "a scripted run wrote the settings file"
exit $status
