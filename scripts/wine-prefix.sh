#!/bin/sh
# Makes the Wine prefix $WINEPREFIX ready for the Windows suites: created on
# first use (several seconds), with Wine's null graphics driver so windows,
# activation and window messages work without any display. The prefix's
# wineserver is restarted so that every later program sees the driver.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wineboot -i
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wineserver -k || true
wineserver -w
