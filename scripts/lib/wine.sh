# Sourced by the Windows scripts: the wine prefix the Windows program runs in.
#
# All programs of a prefix share one wineserver, and its desktop process (explorer.exe) draws on the X
# display of the program that started it: on none, when that was a test without a display. Windows of
# a later program on a virtual display then never show. So each session stops what an earlier one
# left running (wine_new_session) and runs all its programs on the same display.
#
# A prefix of our own inside the build folder: as root wine needs one that root owns, and a fresh
# machine has none. Made once; wine is told not to offer Mono or Gecko, which nothing here needs.
wine_prepare() {
  export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    echo "Preparing the wine prefix $WINEPREFIX (once)" >&2
    wine wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  # The window's font. Qt takes the system's message font, which wine names Tahoma; Debian's wine
  # finds no font of that name by itself, and Qt then falls back to the first family it knows (a
  # serif one). Wine's own Tahoma (Debian package fonts-wine) in the prefix's Fonts folder makes the
  # window look as on Windows.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [[ -d /usr/share/wine/fonts && ! -f $fonts/tahoma.ttf ]]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
  fi
}

# Stops the prefix's wineserver and every program still running in it.
wine_new_session() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}
