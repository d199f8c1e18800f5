#!/usr/bin/env bash
# The Debian packages as a station gets them: lintian finds nothing to say; they install with dpkg
# into a fresh root (its own dpkg database; the libraries they depend on are the machine's); the
# programs run from there (the version, a conversion of the examples, the manual page, the
# window's help and the window itself, offscreen); a purge leaves nothing behind.
#
# Usage: deb_check.sh DEB_DIR EXAMPLES_DIR
# Exits 77 (skipped) when a tool it needs is missing, naming it.
set -euo pipefail
debs=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)

for tool in dpkg lintian man; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/ensure-deps --with-peers installs it)"
    exit 77
  fi
done
shopt -s nullglob
packages=("$debs"/*.deb)
if ((${#packages[@]} != 6)); then
  echo "FAILED: expected the six packages in $debs, found: ${packages[*]:-none}"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# ---- lintian: every tag it gives is a fault ---------------------------------------------------------
lintian --tag-display-limit 0 "${packages[@]}" >"$work/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.txt" >"$work/tags.txt" || true
if [[ -s $work/tags.txt ]]; then
  fail "lintian: $(cat "$work/tags.txt")"
fi

# ---- install into a fresh root ----------------------------------------------------------------------
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The packages' dependencies on Debian's libraries are met by the machine, not by this root.
# --path-include: a slim image's dpkg.cfg.d excludes (manual pages, docs) must not apply here.
dpkg_root=(dpkg --root="$root" --force-not-root --force-depends --path-include='*' --log="$work/dpkg.log")
"${dpkg_root[@]}" --install "${packages[@]}" >"$work/install.txt" 2>&1 || fail "dpkg --install: $(cat "$work/install.txt")"
for package in airfoldex libtagwell0 libtagwell-dev libticwell0 libticwell-widget0 libticwell-dev; do
  status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' "$package")
  [[ $status == "install ok installed" ]] || fail "$package is \"$status\" after dpkg --install"
done

# ---- use it from there --------------------------------------------------------------------------
export LD_LIBRARY_PATH="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)"
export HOME=$work/home AIRFOLDEX_DATA=$work/home/data LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
bin=$root/usr/bin
"$bin/airfoldex-cli" --version | grep -q '^airfoldex-cli ' || fail "airfoldex-cli --version"
"$bin/airfoldex-cli" convert --from cart --to zetta --source "$examples" --dest "$work/out" --yes >"$work/convert.txt" 2>&1 ||
  fail "a conversion with the packaged CLI: $(cat "$work/convert.txt")"
[[ -f $work/out/MUS1001.wav && -f $work/out/MUS1001.xml ]] || fail "the conversion wrote nothing"
cmp -s "$AIRFOLDEX_DATA/Airfoldex.INI" "$root/usr/share/airfoldex/Airfoldex.INI" ||
  fail "the first run did not copy the packaged settings template"
MANWIDTH=200 man -l "$root/usr/share/man/man1/airfoldex-cli.1.gz" >"$work/man.txt" 2>&1 || fail "man -l: $(cat "$work/man.txt")"
grep -q 'airfoldex-cli - move a radio station' "$work/man.txt" || fail "the manual page: $(head -5 "$work/man.txt")"
"$bin/airfoldex" --help | grep -q '^Usage: airfoldex ' || fail "airfoldex --help"
# The window, offscreen, with a folder as the launcher passes it: it opens and keeps running.
set +e
QT_QPA_PLATFORM=offscreen timeout 5 "$bin/airfoldex" "$examples" >"$work/window.txt" 2>&1
status=$?
set -e
((status == 124)) || fail "the window ended with status $status before it was closed: $(cat "$work/window.txt")"

# ---- purge: nothing of the packages is left ---------------------------------------------------------
"${dpkg_root[@]}" --purge libticwell-dev libtagwell-dev airfoldex libticwell-widget0 libticwell0 libtagwell0 \
  >"$work/purge.txt" 2>&1 || fail "dpkg --purge: $(cat "$work/purge.txt")"
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[[ -z $left ]] || fail "left behind after the purge: $left"
left=$(cd "$root/var/lib/dpkg/info" && ls | grep -v "^format$" || true)
[[ -z $left ]] || fail "dpkg's records left behind after the purge: $left"
echo ok
