#!/bin/sh
# install_tree.sh CMAKE BUILD WORK SOURCE: installs the build into a scratch prefix and checks that
# every file stands in its place and works there; then builds the Debian package.
set -u
cmake=$1 build=$2 work=$3 source=$4
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
status=0
fail() { echo "FAIL: $*"; status=1; }
# CI has every checker (tools/deps.sh installs them); elsewhere a missing one is skipped.
if [ -n "${CI:-}" ]; then
  for tool in lintian appstreamcli desktop-file-validate dpkg-deb man; do
    command -v $tool > /dev/null || fail "$tool is missing"
  done
fi
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

programs="spiele knusp raketenflug schach zugwelt krixi happs rakete fahrbahn strasse bricks
          lebenserwartung biorhythmus autokosten charts musikbox klavier uhr"
id=io.github.farnglocke.Farnglocke
pkg=$prefix/lib/games/farnglocke
# Only farnglocke goes where the PATH looks; the program-name commands stay in the package's
# own directory, beside the plug-ins.
[ -x "$prefix/games/farnglocke" ] || fail "games/farnglocke is missing"
[ -e "$prefix/bin" ] && fail "something was installed into bin/"
for p in $programs; do
  [ -x "$pkg/bin/$p" ] || fail "lib/games/farnglocke/bin/$p is missing"
done
for f in share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man6/farnglocke.6.gz share/metainfo/$id.metainfo.xml \
         share/doc/farnglocke/README.md share/doc/farnglocke/copyright \
         share/doc/farnglocke/changelog.gz lib/games/farnglocke/farnglocke-window.so \
         lib/games/farnglocke/farnglocke-pdf.so; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done

# The installed commands run, under their own names, with nothing of the build tree.
export HOME="$work/home" XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
"$prefix/games/farnglocke" --version | grep -q "^farnglocke " || fail "farnglocke --version"
(cd "$work" && "$pkg/bin/lebenserwartung" --frontend headless --script /dev/null > /dev/null) ||
  fail "the installed lebenserwartung does not run"
printf 'program\n' > "$work/program.script"
for p in knusp zugwelt; do
  want=$(echo $p | tr a-z A-Z)
  [ "$("$pkg/bin/$p" --frontend headless --script "$work/program.script")" = "$want" ] ||
    fail "the command $p does not start $want"
done
# Also when found through the PATH, as the README tells.
[ "$(PATH="$pkg/bin:$PATH" knusp --frontend headless --script "$work/program.script")" = KNUSP ] ||
  fail "knusp on the PATH does not start KNUSP"
# The installed executable finds its PDF plug-in: a printed job becomes a PDF.
mkdir -p "$work/pc"
"$pkg/bin/biorhythmus" --frontend headless --dir "$work/pc" --script "$source/tests/biorhythmus/leap.script" \
  > /dev/null 2> "$work/print.log"
ls "$work"/pc/DRUCK-*.pdf > /dev/null 2>&1 || { cat "$work/print.log"; fail "no PDF was printed"; }

# The desktop entry: German and English names, a game, our icon and command.
d=$prefix/share/applications/$id.desktop
for line in '^Name=' '^Name\[de\]=' '^Categories=.*Game;' '^Icon='$id'$' '^Exec=farnglocke' \
            '^Type=Application$'; do
  grep -q "$line" "$d" || fail "the desktop entry has no line $line"
done
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$d" || fail "desktop-file-validate"
fi
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is no SVG"
# The metadata: well-formed, the version filled in; errors (not the advice) fail.
m=$prefix/share/metainfo/$id.metainfo.xml
grep -q '@PROJECT_VERSION@' "$m" && fail "the metainfo's version was not filled in"
grep -q '<project_license>MIT</project_license>' "$m" || fail "the metainfo names no licence"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$m" > "$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }
fi
# The man page renders without complaint.
if command -v man > /dev/null; then
  MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/farnglocke.6.gz" > "$work/man.txt" 2> "$work/man.err"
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
    # What a distribution's maintainer would refuse: lintian's errors and warnings.
    if command -v lintian > /dev/null; then
      lintian --allow-root "$deb" > "$work/lintian.log" 2>&1
      grep -E '^(E|W):' "$work/lintian.log" && fail "lintian finds errors or warnings"
    fi
    # Installed-Size is the payload's size in KiB (give or take its blocks).
    size=$(dpkg-deb -f "$deb" Installed-Size)
    rm -rf "$work/unpacked" && dpkg-deb -x "$deb" "$work/unpacked"
    payload=$(du -sk --apparent-size "$work/unpacked" | cut -f1)
    [ "$size" -le $((payload * 3 / 2 + 64)) ] || fail "Installed-Size $size KiB for $payload KiB"
  else
    fail "no package was made"
  fi
fi
exit $status
