# Sourced by the Windows build scripts: a cache of the libraries built for Windows, outside the clone,
# so that a fresh clone (CI's) finds what an earlier build on the same machine made.
#
# The cache folder is $AIRFOLDEX_CACHE when set, else /var/cache/airfoldex where it can be made or
# written, else ${XDG_CACHE_HOME:-~/.cache}/airfoldex. Each entry is one install prefix named after
# what it holds and a key: a hash of everything that decides its bytes (the source's Debian version,
# the build's arguments, the toolchain file and the compiler's version). An entry is complete when its
# `.complete` stamp exists; an entry without one is the rest of an interrupted build and is made again.

cache_root() {
  local root=${AIRFOLDEX_CACHE:-}
  if [[ -z $root ]]; then
    if mkdir -p /var/cache/airfoldex 2>/dev/null && [[ -w /var/cache/airfoldex ]]; then
      root=/var/cache/airfoldex
    else
      root=${XDG_CACHE_HOME:-$HOME/.cache}/airfoldex
    fi
  fi
  mkdir -p "$root"
  (cd "$root" && pwd)
}

# cache_hash TEXT: the first 16 hex digits of TEXT's SHA-256.
cache_hash() {
  printf '%s' "$1" | sha256sum | cut -c1-16
}

# What decides the bytes of every Windows build: the compiler and its C runtime headers, and the
# toolchain file's settings (its comments and blank lines left out, so that explaining a setting
# does not make a 45-minute Qt build again).
cache_toolchain_identity() {
  local root=$1
  printf 'compiler: %s\n' "$(dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev 2>/dev/null | tr '\n' ';')"
  printf 'toolchain: %s\n' "$(sed -e 's/[[:space:]]*#.*$//' -e '/^[[:space:]]*$/d' \
    "$root/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-64)"
}

# cache_entry_complete DIR: true when DIR holds a finished build.
cache_entry_complete() {
  [[ -f $1/.complete ]]
}

# cache_lock DIR: holds an exclusive lock on DIR's lock file until the calling shell exits, so two
# builds on one machine never make the same entry at once.
cache_lock() {
  exec {cache_lock_fd}>"$1.lock"
  flock "$cache_lock_fd"
}

# cache_finish DIR INFO: marks DIR complete; INFO (what was built, and how) goes into the stamp.
cache_finish() {
  printf '%s\n' "$2" >"$1/.complete"
}

# debian_source_version PACKAGE: the version `apt-get source PACKAGE` would fetch.
debian_source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

# fetch_debian_source PACKAGE VERSION DIR: downloads PACKAGE=VERSION's source package into DIR and
# unpacks it into DIR/src. apt checks every file it fetches against the archive's signed index; the
# upstream signature (.asc) that a .dsc lists is missing on some mirrors, which makes apt-get report a
# failure after the rest arrived, so the files are checked against the .dsc here instead.
fetch_debian_source() {
  local package=$1 version=$2 dir=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  (
    cd "$dir"
    apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1 || true
    local dsc
    dsc=$(ls "${package}"_*.dsc 2>/dev/null | head -n 1)
    [[ -n $dsc ]] || { echo "apt-get source $package=$version fetched nothing" >&2; exit 1; }
    awk '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on && NF == 3 {print $1 "  " $3}' "$dsc" |
      grep -v '\.asc$' | sha256sum --quiet -c -
    dpkg-source --no-check -x "$dsc" src >/dev/null
  )
}
