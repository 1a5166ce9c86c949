# Wine for the Windows checks, sourced by scripts/windows-test and scripts/windows-window-test
# after setting $windows_dir: a prefix of our own (WINEPREFIX, default $windows_dir/wine), UTF-8,
# and one server for the whole series, ended when the script ends. Sets $wine, the program that
# runs a Windows program.
export WINEPREFIX=${WINEPREFIX:-$windows_dir/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
mkdir -p "$WINEPREFIX"
# A client that starts while the previous server is still going away fails ("Connection reset
# by peer"): so one persistent server serves every run, and is ended at the end.
# A server a previous run left on this prefix is ended first.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1
