#!/usr/bin/env bash
# An installed copy, as an administrator puts it on a lab machine: the files
# that the install rules put in place, the desktop entry, the manual pages,
# --version and --help without a display, and the picture cache of a user who
# may not write in the program's folder (run as `nobody`, with a home of its
# own): downloads go to that user's cache folder, a picture shipped beside the
# program is used without a request.
BUILD=$1
VERSION=$2
LIBDIR=$3 # the install rules' library folder, relative to the prefix
. "$(dirname "$0")/lib.sh"

PREFIX=$WORK/prefix
chmod 755 "$WORK" # the unprivileged user must reach the installed copy
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; exit 1; }

expected_files() {
  local s
  printf '%s\n' bin/lurvika bin/lurvika-check bin/lurvika-render \
    "$LIBDIR/lurvika/lurvika-metafile" "$LIBDIR/lurvika/lurvika-net.so" \
    share/applications/lurvika.desktop \
    share/icons/hicolor/scalable/apps/lurvika.svg \
    share/man/man1/lurvika.1.gz share/man/man1/lurvika-check.1.gz share/man/man1/lurvika-render.1.gz \
    share/doc/lurvika/skin-format.md share/doc/lurvika/admin-guide.md \
    share/doc/lurvika/copyright share/doc/lurvika/changelog.Debian.gz \
    share/doc/lurvika/examples/kiosk/lurvika-kiosk.desktop \
    share/doc/lurvika/examples/kiosk/lurvika-kiosk.service \
    share/doc/lurvika/examples/lab.xml
  for s in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${s}x$s/apps/lurvika.png"; done
  for s in background close editor files logo terminal; do echo "share/doc/lurvika/examples/$s.png"; done
}
(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$WORK/installed.txt"
expected_files | LC_ALL=C sort >"$WORK/expected.txt"
check "install puts exactly the expected files in place" diff -u "$WORK/expected.txt" "$WORK/installed.txt"

for entry in share/applications/lurvika.desktop share/doc/lurvika/examples/kiosk/lurvika-kiosk.desktop; do
  check "$entry validates" desktop-file-validate "$PREFIX/$entry"
done

# groff writes nothing at all for a page without warnings.
for page in lurvika lurvika-check lurvika-render; do
  gzip -dc "$PREFIX/share/man/man1/$page.1.gz" >"$WORK/$page.1"
  LC_ALL=C.UTF-8 groff -man -ww -z "$WORK/$page.1" >"$WORK/$page.groff" 2>&1
  check "$page.1 renders without warnings" test ! -s "$WORK/$page.groff"
  check "$page.1 names the version" grep -q "Lurvika $VERSION" "$WORK/$page.1"
done

# No display and no way to reach one: a program that loaded a platform plugin
# would fail; QT_DEBUG_PLUGINS would report any plugin that it looked at.
no_display() { env -i PATH=/usr/bin:/bin QT_DEBUG_PLUGINS=1 "$@"; }
for program in lurvika lurvika-check lurvika-render; do
  out=$(no_display "$PREFIX/bin/$program" --version 2>"$WORK/err")
  check "$program --version prints its name and version" test "$out" = "$program $VERSION"
  check "$program --version loads nothing of Qt's" test ! -s "$WORK/err"
  no_display "$PREFIX/bin/$program" /CONF:x --help >"$WORK/help" 2>"$WORK/err"
  check "$program --help exits with 0" test $? = 0
  check "$program --help gives the usage" grep -q "^Usage: $program" "$WORK/help"
  check "$program --help names --version" grep -q -- "--version" "$WORK/help"
  check "$program --help loads nothing of Qt's" test ! -s "$WORK/err"
  no_display "$PREFIX/bin/$program" --help >/dev/full 2>/dev/null
  check "$program --help into a full output is a failure" test $? = 1
done
no_display "$PREFIX/bin/lurvika" --help >"$WORK/help"
check "lurvika --help tells where pictures are cached" grep -q 'XDG_CACHE_HOME/lurvika' "$WORK/help"

# --- The picture cache of an installed copy, as an unprivileged user. ---
# As root (CI), the copy is run by `nobody`; a developer who runs the tests as
# themself is the unprivileged user, kept out of the program folder by its mode.
if [ "$(id -u)" = 0 ]; then
  RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  OWNER=nobody:nogroup
else
  RUN_AS=()
  OWNER=
fi
mkdir -p "$WORK/www"
convert -size 30x20 xc:'#ff0000' "$WORK/www/fetched.png"
convert -size 40x40 xc:'#0000ff' "$WORK/www/shipped.png"
convert -size 12x8 xc:'#00ff00' "$PREFIX/bin/shipped.png"
chmod 555 "$PREFIX/bin"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$WORK/www" \
  >"$WORK/server.out" 2>"$WORK/requests.log" &
PIDS+=("$!")
wait_for 30 grep -q 'port [0-9]' "$WORK/server.out" || { echo "server did not start"; exit 1; }
PORT=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$WORK/server.out" | head -n1)
requests() { grep -c "GET /$1 " "$WORK/requests.log"; }

printf '<MASTER><LURVIKA><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT>
  <BACKGROUND><COLOR>000000</COLOR></BACKGROUND>
  <BUTTONCLOSE><LABEL>Close</LABEL><RIGHT>0</RIGHT><TOP>60</TOP></BUTTONCLOSE>
  <TIMAGE><FILENAME>http://127.0.0.1:%s/fetched.png</FILENAME><LEFT>10</LEFT><TOP>10</TOP></TIMAGE>
  <TIMAGE><FILENAME>http://127.0.0.1:%s/shipped.png</FILENAME><LEFT>100</LEFT><TOP>10</TOP></TIMAGE>
</LURVIKA></MASTER>' "$PORT" "$PORT" >"$WORK/skin.xml"
LOC=$(drive_form "$WORK/skin.xml")

# fresh_home NAME: an empty home folder owned by the unprivileged user, and a
# private runtime folder for Qt in it.
fresh_home() {
  HOME_DIR=$WORK/$1
  mkdir -p "$HOME_DIR/runtime"
  chmod 700 "$HOME_DIR/runtime"
  [ -z "$OWNER" ] || chown -R "$OWNER" "$HOME_DIR"
}

# render_as_nobody [VAR=VALUE...]: the installed preview's JSON description.
render_as_nobody() {
  "${RUN_AS[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR/runtime" "$@" \
    "$PREFIX/bin/lurvika-render" "/CONF:$LOC" "/BCONF:$LOC" --json "$HOME_DIR/out.json" \
    >"$HOME_DIR/render.log" 2>&1
}

# picture_sizes: "WxH WxH" of the two pictures in the description.
picture_sizes() {
  python3 -c '
import json, sys
controls = json.load(open(sys.argv[1]))["controls"]
print(" ".join("%dx%d" % (c["pictureWidth"], c["pictureHeight"])
               for c in controls if c.get("kind") == "image" and c.get("name") == ""))
' "$HOME_DIR/out.json"
}

mode_of() { stat -c %a "$1"; }

#   case name       | XDG_CACHE_HOME given    | cache folder expected (under the home)
cases=(
  "default|-|.cache/lurvika"
  "XDG_CACHE_HOME|@/xdg|xdg/lurvika"
  "relative XDG_CACHE_HOME ignored|relative/xdg|.cache/lurvika"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name xdg folder <<<"$row"
  fresh_home "home-${name// /-}"
  vars=()
  [ "$xdg" != - ] && vars=("XDG_CACHE_HOME=${xdg/@/$HOME_DIR}")
  before=$(requests fetched.png)
  render_as_nobody "${vars[@]}"
  check "$name: the preview runs as the unprivileged user" test $? = 0
  check "$name: both pictures shown (downloaded 30x20, shipped 12x8)" \
    test "$(picture_sizes)" = "30x20 12x8"
  check "$name: the download lies in $folder" cmp -s "$WORK/www/fetched.png" "$HOME_DIR/$folder/fetched.png"
  check "$name: $folder is private to its user" test "$(mode_of "$HOME_DIR/$folder")" = 700
  check "$name: one request for the downloaded picture" test "$(requests fetched.png)" = $((before + 1))
  render_as_nobody "${vars[@]}"
  check "$name: a second start takes it from the user's cache" test "$(requests fetched.png)" = $((before + 1))
done
check "nothing is written in the program folder" test ! -e "$PREFIX/bin/fetched.png"

# A metafile: read by the helper in the installed private folder.
cp "$(dirname "$0")/../../fuzz/corpus/fuzz_metafile/square.wmf" "$WORK/square.wmf"
chmod 644 "$WORK/square.wmf"
printf '<MASTER><LURVIKA><TIMAGE><FILENAME>%s</FILENAME></TIMAGE></LURVIKA></MASTER>' \
  "$(drive_form "$WORK/square.wmf")" >"$WORK/metafile.xml"
fresh_home home-metafile
"${RUN_AS[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
  "$PREFIX/bin/lurvika-render" "/CONF:$(drive_form "$WORK/metafile.xml")" \
  --json "$HOME_DIR/out.json" >"$HOME_DIR/render.log" 2>&1
check "the installed preview reads a metafile through its private helper" \
  test "$(picture_sizes)" = "20x10"
check "the picture shipped beside the program is never requested" test "$(requests shipped.png)" = 0

# --- The installed launcher in a real X server, as the unprivileged user. ---
start_xvfb 640x480
fresh_home home-x11
"${RUN_AS[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
  DISPLAY="$DISPLAY" "$PREFIX/bin/lurvika" "/CONF:$LOC" "/BCONF:$LOC" >"$WORK/lurvika.log" 2>&1 &
pid=$!
PIDS+=("$pid")
check "window appears" wait_for 30 window_of_size 200x100
win=$(window_of_size 200x100)
# The icon follows the window's first drawing.
check "the window carries the launcher's icon" \
  wait_for 10 bash -c "xprop -id $win _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = '"
origin=$(window_position "$win")
pixel() { # pixel X Y: the colour on the screen, as rrggbb
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}
check "the downloaded picture is shown" test "$(pixel $((${origin%,*} + 20)) $((${origin#*,} + 15)))" = ff0000
check "the shipped picture is shown" test "$(pixel $((${origin%,*} + 105)) $((${origin#*,} + 13)))" = 00ff00
check "the launcher's download lies in the user's cache" test -s "$HOME_DIR/.cache/lurvika/fetched.png"
check "the launcher loaded its installed transfer module to download" \
  grep -q "$PREFIX/$LIBDIR/lurvika/lurvika-net.so" "/proc/$pid/maps"
check "no notice on standard error" test ! -s "$WORK/lurvika.log"
kill "$pid" 2>/dev/null
chmod 755 "$PREFIX/bin" # so that the clean-up can remove it

finish
