#!/usr/bin/env bash
# The Windows installer as an administrator uses it, under wine: a silent install into Program Files,
# the installed CLI and window at work (the window on a virtual display, with the platform plugin and
# style the installer put beside it), then a silent uninstall that leaves nothing in Program Files and
# keeps the person's settings and log. Also checks that the portable .zip holds the same files.
# Usage: windows_installer_check.sh INSTALLER ZIP EXAMPLES_FOLDER
# Exits 77 (skipped) when xvfb-run is missing.
set -euo pipefail
installer=$1
portable=$2
examples=$3
for f in "$installer" "$portable"; do
  [[ -f $f ]] || { echo "missing: $f (cmake --build build-windows --target windows-packages)"; exit 1; }
done
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is missing (Debian package xvfb; scripts/ensure-deps --windows installs it)"
  exit 77
fi
: "${WINEPREFIX:?the wine prefix of scripts/test-windows}"
unset AIRFOLDEX_DATA  # the settings go where a station's do: %APPDATA%\Airfoldex
fail() { echo "FAILED: $*"; exit 1; }

drive_c=$WINEPREFIX/drive_c
programs="$drive_c/Program Files/Airfoldex"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Airfoldex"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Airfoldex'
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
[[ -n $appdata_unix ]] || fail "no %APPDATA% in the wine prefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What an earlier, interrupted run left.
rm -rf "$programs" "$menu" "$appdata_unix/Airfoldex"
wine reg delete "$key" /f >/dev/null 2>&1 || true

echo "== silent install"
wine "$installer" /S
for f in airfoldex.exe airfoldex-cli.exe tagwell.dll ticwell.dll ticwell_widget.dll libmpg123-0.dll Qt6Core.dll \
  Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll Airfoldex.INI manual.md \
  THIRD-PARTY.txt licences/Qt-LGPL-3.txt licences/libmpg123-COPYING.txt Uninstall.exe; do
  [[ -f $programs/$f ]] || fail "the installer did not write Program Files\\Airfoldex\\$f"
done
for f in Qt6Test.dll platforms/qoffscreen.dll; do
  [[ ! -e $programs/$f ]] || fail "the installer ships $f, which only the tests use"
done
[[ -f $menu/Airfoldex.lnk && -f "$menu/Airfoldex Manual.lnk" ]] || fail "no Start-menu shortcuts in $menu"
registered=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
for value in DisplayName DisplayVersion UninstallString QuietUninstallString InstallLocation; do
  grep -q "$value" <<<"$registered" || fail "Apps & features lacks $value: $registered"
done

echo "== every DLL a shipped file imports is shipped or part of Windows; every shipped DLL is used"
# DLLs that every Windows 10 has (wine has more, such as the Visual C++ runtimes, which Windows lacks).
windows_dlls=" advapi32.dll authz.dll comctl32.dll comdlg32.dll crypt32.dll d3d11.dll d3d12.dll d3d9.dll
  dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll
  oleaut32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll
  winmm.dll ws2_32.dll wtsapi32.dll"
windows_dlls=" $(tr -s ' \n' '  ' <<<"$windows_dlls") "
shipped=$(cd "$programs" && ls *.dll | tr 'A-Z' 'a-z')
imported=""
while IFS= read -r -d '' binary; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ {print $3}' | tr 'A-Z' 'a-z'); do
    imported+="$dll"$'\n'
    grep -qx "$dll" <<<"$shipped" && continue
    [[ $dll == api-ms-win-* || $dll == ext-ms-* ]] && continue  # API sets: Windows resolves them itself
    [[ $windows_dlls == *" $dll "* ]] && continue
    fail "${binary#"$programs/"} imports $dll, which is neither shipped nor part of Windows"
  done
done < <(find "$programs" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
for dll in $shipped; do
  grep -qx "$dll" <<<"$imported" || fail "$dll is shipped but nothing imports it"
done

echo "== the zip holds the same files, and runs where it is unpacked"
(cd "$programs" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort) >"$work/installed.txt"
unzip -Z1 "$portable" | grep -v '/$' | sed 's|^Airfoldex/||' | sort >"$work/zipped.txt"
diff "$work/installed.txt" "$work/zipped.txt" || fail "the .zip and the installer differ"
unzip -q "$portable" -d "$work/portable"
[[ $(wine "$work/portable/Airfoldex/airfoldex-cli.exe" --version | tr -d '\r') == airfoldex-cli* ]] ||
  fail "airfoldex-cli.exe does not start from the unpacked .zip"
rm -rf "$work/portable"

echo "== installed again over itself, as an update is"
wine "$installer" /S
diff "$work/installed.txt" <(cd "$programs" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort) ||
  fail "a second installation changed what is installed"

echo "== the installed CLI"
cli="C:\\Program Files\\Airfoldex\\airfoldex-cli.exe"
version=$(wine "$cli" --version | tr -d '\r')
echo "$version"
[[ $version == airfoldex-cli* ]] || fail "airfoldex-cli --version printed: $version"
# Names outside ASCII in the folders; the settings in %APPDATA%\Airfoldex, made from the template.
lib="$work/Bibliothèque 日本"
mkdir -p "$lib" "$work/out-cli" "$work/out-window"
cp "$examples"/*.wav "$lib/"
SOURCE_DATE_EPOCH=1797001445 wine "$cli" convert --from cart --to playitlive --source "$(winepath -w "$lib")" \
  --dest "$(winepath -w "$work/out-cli")" -q | tr -d '\r'
[[ -f $appdata_unix/Airfoldex/Airfoldex.INI ]] || fail "the first start did not copy the settings template into %APPDATA%\\Airfoldex"
[[ -f $appdata_unix/Airfoldex/Airfoldex.log ]] || fail "no results log in %APPDATA%\\Airfoldex"
cmp -s <(ls "$lib") <(ls "$work/out-cli") || fail "the installed CLI did not convert every example"

echo "== the installed window, one scripted run on a virtual display"
printf '[Settings]\r\nSource=%s\r\nDestination=%s\r\nFormatFrom=6\r\nFormatTo=9\r\n' \
  "$(winepath -w "$lib")" "$(winepath -w "$work/out-window")" >"$appdata_unix/Airfoldex/nightly.txt"
# All programs of a wine session draw on one display: scripts/test-windows gives the run its own.
window=(env -u WINEQT_QPA_PLATFORM SOURCE_DATE_EPOCH=1797001445
        timeout 120 wine "C:\\Program Files\\Airfoldex\\airfoldex.exe" /script nightly)
[[ -n ${DISPLAY:-} ]] || window=(xvfb-run -a -s "-screen 0 1600x1000x24" "${window[@]}")
status=0
"${window[@]}" || status=$?
[[ $status -eq 0 ]] || fail "airfoldex /script nightly ended with status $status"
for f in "$work/out-cli"/*; do
  cmp "$f" "$work/out-window/$(basename "$f")" || fail "the window wrote $(basename "$f") otherwise than the CLI"
done

echo "== silent uninstall"
wine "C:\\Program Files\\Airfoldex\\Uninstall.exe" /S
# The uninstaller copies itself away and goes on after the first copy returns: wait until its last
# step (the registry entry) is done, and its copy has ended.
for _ in $(seq 1 120); do
  wine reg query "$key" >/dev/null 2>&1 || break
  sleep 0.5
done
for _ in $(seq 1 60); do
  pgrep -f 'Un_A\.exe|Au_\.exe' >/dev/null || break
  sleep 0.5
done
[[ ! -e $programs ]] || fail "left in Program Files: $(cd "$programs" && find . | tr '\n' ' ')"
[[ ! -e $menu ]] || fail "the Start-menu folder is still there"
! wine reg query "$key" >/dev/null 2>&1 || fail "still registered with Apps & features"
[[ -f $appdata_unix/Airfoldex/Airfoldex.INI && -f $appdata_unix/Airfoldex/Airfoldex.log ]] ||
  fail "the uninstaller removed the person's settings or log"
rm -rf "$appdata_unix/Airfoldex"
echo "installed, ran and uninstalled"
