#!/bin/sh
# File: tests/app/wine_headless.sh
#
# Runs a Windows test program under wine on wine's null display driver, so that it can make
# windows without an X server:  wine_headless.sh program.exe [arguments...]
# The driver is a setting of the wine prefix (WINEPREFIX, else ~/.wine); it is written once.

prefix="${WINEPREFIX:-$HOME/.wine}"
if ! grep -qs '"Graphics"="null"' "$prefix/user.reg"; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
fi
exec wine "$@"
