#!/usr/bin/env bash
# The Debian package built from the install rules: its control fields (the
# libraries that the binaries link found by shlibdeps, the Wayland platform
# recommended), its files, and lintian's verdict.
BUILD=$1
VERSION=$2
. "$(dirname "$0")/lib.sh"

(cd "$BUILD" && cpack --config CPackConfig.cmake -G DEB -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; exit 1; }
deb=$(ls "$WORK"/pkg/lurvika_*.deb)
check "one package named by name, version and architecture" \
  test "$(basename "$deb")" = "lurvika_${VERSION}-1_$(dpkg --print-architecture).deb"

field() { dpkg-deb -f "$deb" "$1"; }
# Library packages as Debian 12 names them; a match at a word's start, so
# that libqt6widgets6 does not count for libqt6core6.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libxml2 libcurl4; do
  check "Depends names $lib" bash -c "dpkg-deb -f '$deb' Depends | tr ',' '\n' | grep -q '^ *$lib\\b'"
done
check "Recommends qt6-wayland" test "$(field Recommends)" = qt6-wayland
check "Section x11" test "$(field Section)" = x11
check "Maintainer with an address" bash -c "dpkg-deb -f '$deb' Maintainer | grep -q '<.*@.*>'"
check "Description with a summary and a long text" test "$(field Description | wc -l)" -gt 3

dpkg-deb -c "$deb" | awk '{print $6}' >"$WORK/contents.txt"
for path in ./usr/bin/lurvika ./usr/bin/lurvika-check ./usr/bin/lurvika-render \
  ./usr/share/applications/lurvika.desktop ./usr/share/man/man1/lurvika.1.gz \
  ./usr/share/icons/hicolor/48x48/apps/lurvika.png ./usr/share/doc/lurvika/copyright; do
  check "package holds $path" grep -qx "$path" "$WORK/contents.txt"
done
for private in lurvika-net.so lurvika-metafile; do
  check "package holds $private in the launcher's private folder" \
    grep -qE "^\./usr/lib/([a-z0-9_-]+/)?lurvika/$private\$" "$WORK/contents.txt"
done
dpkg-deb -x "$deb" "$WORK/root"
check "binaries are stripped" bash -c "! file '$WORK/root/usr/bin/lurvika' | grep -q 'not stripped'"
check "the packaged launcher names the package's version" \
  test "$(env -i "$WORK/root/usr/bin/lurvika" --version)" = "lurvika $VERSION"

if command -v lintian >/dev/null; then
  lintian "$deb" >"$WORK/lintian.txt" 2>&1
  check "lintian finds no error" bash -c "! grep '^E:' '$WORK/lintian.txt'"
  grep -E '^(E|W):' "$WORK/lintian.txt"
else
  check "lintian is installed (scripts/install-deps.sh)" false
fi
finish
