#!/usr/bin/env bash
# Builds the Debian package of a build directory with CPack and checks it: the file
# list holds the game, its data, the launcher, desktop entry, metainfo, icons and man
# pages under /usr, the score server's service unit and its settings file (in /etc,
# a conffile readable by root only; no maintainer script starts the service), the entry and the metainfo named after the one component id and
# clean under desktop-file-validate and appstreamcli validate --pedantic; the declared
# dependencies are runtime packages only (no -dev package, compiler or generator of the
# build, nor the benchmarks' SDL2 and Boehm collector). With --install it also installs the
# package with apt-get and removes it again (for a clean machine or container, as root).
#   scripts/check-package.sh [--install] BUILD_DIR
set -euo pipefail

install=0
if [ "${1:-}" = "--install" ]; then install=1; shift; fi
build=${1:?usage: check-package.sh [--install] BUILD_DIR}
cd "$build"
rm -f skarnel_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls skarnel_*.deb)
echo "package: $deb"

fail=0
listing=$(dpkg-deb -c "$deb")
files=$(awk '{print $NF}' <<<"$listing" | sed 's|^\./|/|')
# The component id, from the one metainfo file the package holds.
id=$(sed -n 's|^/usr/share/metainfo/\(.*\)\.metainfo\.xml$|\1|p' <<<"$files")
if [ "$(wc -w <<<"$id")" != 1 ]; then echo "not one metainfo file in the package: $id" >&2; exit 1; fi
echo "component id: $id"
for f in /usr/lib/systemd/system/skarnel-scores.service /etc/default/skarnel-scores /usr/bin/skarnel-scores \
         /usr/bin/skarnel /usr/lib/skarnel/skarnel /usr/lib/skarnel/data/vela_font.png \
         /usr/lib/skarnel/data/518/sfx/Glitch.ogg "/usr/share/applications/$id.desktop" \
         /usr/share/man/man6/skarnel.6 \
         "/usr/share/icons/hicolor/16x16/apps/$id.png" "/usr/share/icons/hicolor/256x256/apps/$id.png"; do
  if ! grep -qx -- "$f" <<<"$files"; then echo "missing from the package: $f" >&2; fail=1; fi
done
# Besides /usr only the server's settings, in /etc as Debian keeps them.
outside=$(grep -v -e '^/usr/' -e '^/$' <<<"$files" | grep -vx -e '/etc/' -e '/etc/default/' -e '/etc/default/skarnel-scores' || true)
if [ -n "$outside" ]; then
  echo "files outside /usr:" >&2; echo "$outside" >&2; fail=1
fi
# Mode and owner of a packaged file, as dpkg-deb lists them.
mode_of() { awk -v f="./${1#/}" '$NF == f {print $1, $2}' <<<"$listing"; }
if [ "$(mode_of /etc/default/skarnel-scores)" != "-rw-r----- root/root" ]; then
  echo "/etc/default/skarnel-scores: $(mode_of /etc/default/skarnel-scores), wanted -rw-r----- root/root" >&2; fail=1
fi
if [ "$(mode_of /usr/lib/systemd/system/skarnel-scores.service)" != "-rw-r--r-- root/root" ]; then
  echo "the service unit: $(mode_of /usr/lib/systemd/system/skarnel-scores.service)" >&2; fail=1
fi
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb -e "$deb" "$control"
if ! grep -qx /etc/default/skarnel-scores "$control/conffiles" 2>/dev/null; then
  echo "/etc/default/skarnel-scores is not a conffile" >&2; fail=1
fi
for script in preinst postinst prerm postrm; do
  if [ -e "$control/$script" ] && grep -Eq 'systemctl|deb-systemd|invoke-rc.d' "$control/$script"; then
    echo "the $script script manages services: installing must not start the server" >&2; fail=1
  fi
done
if grep -q -e '\.generated$' -e '/include/' -e '\.a$' <<<"$files"; then
  echo "build leftovers in the package" >&2; fail=1
fi

# The validators on the packaged files, nothing overridden: any remark fails.
unpacked=$(mktemp -d)
trap 'rm -rf "$control" "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
if ! out=$(desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" 2>&1) || [ -n "$out" ]; then
  echo "desktop-file-validate: $out" >&2; fail=1
fi
if ! out=$(appstreamcli validate --pedantic --no-net "$unpacked/usr/share/metainfo/$id.metainfo.xml" 2>&1) ||
   grep -q ': ' <<<"$out"; then
  echo "appstreamcli validate: $out" >&2; fail=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/ *(.*//' -e 's/^ *//')  # one package name a line
# libpq5: the score server's PostgreSQL client, found by dpkg-shlibdeps like the rest.
for p in libc6 libstdc++6 libglfw3 libopenal1 libpq5; do
  if ! grep -qxF -- "$p" <<<"$names"; then echo "missing dependency: $p" >&2; fail=1; fi
done
if grep -Eq -e '-dev$' -e 'asan|tsan|ubsan' -e '^(cmake|gcc|g\+\+|clang|libgtest|libbenchmark|libvorbisenc)' <<<"$names"; then
  echo "build-time packages among the dependencies" >&2; fail=1
fi
# SDL2 and the Boehm collector are the benchmarks' peers, never the game's or the server's.
if grep -Eq -e '^libsdl2' -e '^libgc[0-9]' <<<"$names"; then
  echo "benchmark peers among the dependencies" >&2; fail=1
fi

if [ "$install" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "./$deb"
  /usr/bin/skarnel --version
  dpkg -L skarnel | grep -qx /usr/lib/skarnel/skarnel
  apt-get remove -y -qq skarnel
  if [ -e /usr/lib/skarnel/skarnel ] || [ -e /usr/bin/skarnel ]; then echo "left behind after removal" >&2; fail=1; fi
fi
exit $fail
