#!/bin/sh
# install_tree.sh CMAKE BUILD WORK: installs the build into a scratch prefix and checks that
# every file stands in its place and works there; then builds the Debian package.
set -u
cmake=$1 build=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
status=0
fail() { echo "FAIL: $*"; status=1; }
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

programs="spiele knusp raketenflug schach zugwelt krixi happs rakete fahrbahn strasse bricks
          lebenserwartung biorhythmus autokosten charts musikbox klavier uhr"
[ -x "$prefix/bin/farnglocke" ] || fail "bin/farnglocke is missing"
for p in $programs; do
  [ "$(readlink "$prefix/bin/$p")" = farnglocke ] || fail "bin/$p is not a link to farnglocke"
  [ "$(cat "$prefix/share/man/man6/$p.6" 2>/dev/null)" = ".so man6/farnglocke.6" ] ||
    fail "man6/$p.6 does not lead to farnglocke(6)"
done
for f in share/applications/farnglocke.desktop share/icons/hicolor/scalable/apps/farnglocke.svg \
         share/man/man6/farnglocke.6 share/metainfo/farnglocke.metainfo.xml \
         share/doc/farnglocke/README.md; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done

# The installed commands run, under their own names, with nothing of the build tree.
export HOME="$work/home" XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
"$prefix/bin/farnglocke" --version | grep -q "^farnglocke " || fail "farnglocke --version"
(cd "$work" && "$prefix/bin/lebenserwartung" --frontend headless --script /dev/null > /dev/null) ||
  fail "the installed lebenserwartung does not run"
printf 'program\n' > "$work/program.script"
[ "$("$prefix/bin/knusp" --frontend headless --script "$work/program.script")" = KNUSP ] ||
  fail "the command knusp does not start KNUSP"

# The desktop entry: German and English names, a game, our icon and command.
d=$prefix/share/applications/farnglocke.desktop
for line in '^Name=' '^Name\[de\]=' '^Categories=.*Game;' '^Icon=farnglocke$' '^Exec=farnglocke' \
            '^Type=Application$'; do
  grep -q "$line" "$d" || fail "the desktop entry has no line $line"
done
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$d" || fail "desktop-file-validate"
fi
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/farnglocke.svg" || fail "the icon is no SVG"
# The metadata: well-formed, the version filled in; errors (not the advice) fail.
m=$prefix/share/metainfo/farnglocke.metainfo.xml
grep -q '@PROJECT_VERSION@' "$m" && fail "the metainfo's version was not filled in"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$m" > "$work/appstream.log" 2>&1
  grep -q '^E:' "$work/appstream.log" && { cat "$work/appstream.log"; fail "appstreamcli finds errors"; }
fi
# The man page renders without complaint.
if command -v man > /dev/null; then
  MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/farnglocke.6" > "$work/man.txt" 2> "$work/man.err"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "the man page has warnings"; }
  grep -q "farnglocke.ini" "$work/man.txt" || fail "the man page does not tell of the settings file"
fi

# The Debian package holds the same tree under /usr.
if command -v dpkg-deb > /dev/null; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" > cpack.log 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/deb/farnglocke_*.deb 2>/dev/null | head -1)
  if [ -n "$deb" ]; then
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' | sort > "$work/deb.list"
    (cd "$prefix" && find . -mindepth 1 | sed 's|^\./|usr/|' | sort) > "$work/tree.list"
    grep -v '^usr$' "$work/deb.list" | diff "$work/tree.list" - || fail "the package and the install tree differ"
    dpkg-deb -f "$deb" Section | grep -q games || fail "the package is not in section games"
  else
    fail "no package was made"
  fi
fi
exit $status
