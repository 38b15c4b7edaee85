#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what was installed, from a
# folder outside the build, by name through PATH as a user would.
# Usage: install_test.sh CMAKE BUILD-DIR XSCREENSAVER-CONFIG-DIR
set -u
cmake=$1
build=$2
xscreensaver_config=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Staged under DESTDIR, as a package is built: xscreensaver's description
# goes to an absolute folder (/usr/share/xscreensaver/config by default).
DESTDIR="$prefix" "$cmake" --install "$build" --prefix /usr >"$prefix/install.log" 2>&1 || {
  cat "$prefix/install.log"; echo "FAILED: cmake --install"; exit 1; }
export PATH="$prefix/usr/bin:$PATH"
cd "$prefix" || exit 1

for tool in tessaloom-saver tessaloom-pack tessaloom-render; do
  [ -x "usr/bin/$tool" ] || fail "$tool is not installed in bin/"
  version=$("$tool" --version 2>&1)
  [ "$?" -eq 0 ] && [[ "$version" == "$tool "* ]] || fail "$tool --version: $version"
  "$tool" --help >help.txt 2>&1 || fail "$tool --help ends with $?"
  grep -qi "usage" help.txt || fail "$tool --help prints no usage"
  page="usr/share/man/man1/$tool.1"
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  if [ -z "${TL_NO_GROFF:-}" ]; then
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
  grep -q "^\.SH EXIT STATUS" "$page" || fail "$page has no EXIT STATUS section"
done
[ -f usr/share/tessaloom/shelfpack.dll ] || fail "the stock module is not installed"
# Where the build was told xscreensaver reads descriptions (relative: under the prefix).
case "$xscreensaver_config" in
  /*) description="$prefix$xscreensaver_config/tessaloom-saver.xml" ;;
  *) description="$prefix/usr/$xscreensaver_config/tessaloom-saver.xml" ;;
esac
[ -f "$description" ] || fail "xscreensaver's description is not installed in $xscreensaver_config"

# The installed renderer plays the installed saver's project, found beside it.
mkdir -p elsewhere
(cd elsewhere && tessaloom-render --size 160x90 -o pictures >render.log 2>&1) ||
  { cat elsewhere/render.log; fail "the installed tessaloom-render cannot play the installed saver's project"; }
[ -s elsewhere/pictures/frame-00000.000s.png ] || fail "the installed tessaloom-render wrote no picture"

[ "$failed" -eq 0 ] && echo "the installation holds the three programs, their pages and their data"
exit "$failed"
