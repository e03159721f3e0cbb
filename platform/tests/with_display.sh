#!/bin/sh
# with_display.sh PREFIX PROGRAM.exe [ARGS...]: runs a Windows test program
# under Wine with a virtual display. Wine binds its desktop to the display of
# the first program its server runs, so the run gets a Wine prefix and server
# of its own, ended with it.
set -u
WINEPREFIX=$1
export WINEPREFIX
shift
wineserver -k 2>/dev/null
exec xvfb-run -a sh -c 'wine "$@"; rc=$?; wineserver -k; exit $rc' sh "$@"
