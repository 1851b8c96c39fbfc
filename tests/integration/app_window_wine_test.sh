#!/bin/bash
# File: tests/integration/app_window_wine_test.sh
#
# The Windows program under wine64 on an X server of its own (Xvfb through xvfb-run): its window
# appears centred on the 1920 x 1080 screen with the skinned frame, a screenshot of it is kept,
# the skinned close button lights up under the mouse and ends the program with exit code 0. A
# broken form ends it with its error box and exit code -1.
#
#   app_window_wine_test.sh <webclient-shell.exe> <artifacts folder>
#
# Wine runs in a prefix of this test's own beside the artifacts (made on the first run), so that
# its wineserver serves this display alone; the test ends that wineserver when it is done.

set -u
if [ -z "${APP_WINE_TEST_INNER:-}" ]; then
  export APP_WINE_TEST_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

program=$(realpath "$1")
artifacts=$(realpath -m "$2")
mkdir -p "$artifacts"
export WINEPREFIX="$artifacts/../wine-app-window"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The red, green and blue of pixel ($2, $3) of image $1.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# Waits up to $2 tenths of a second for process $1 to end; sets `status`.
wait_end() {
  status=""
  for _ in $(seq 1 "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The first visible window of the program's class that is $1 x $2; waits up to 60 s.
find_window() {
  for _ in $(seq 1 300); do
    for id in $(xdotool search --onlyvisible --class webclient-shell 2>/dev/null); do
      if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $1x$2"; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}

if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1
fi

# ---- Opens centred, looks finished, closes with its skinned button ----------------------------
echo "[ RUN      ] AppWindowWine.OpensCentredLooksFinishedAndClosesWithItsSkinnedButton"
(cd / && exec wine "$program") &
pid=$!
if id=$(find_window 348 162); then
  geometry=$(xdotool getwindowgeometry "$id")
  echo "$geometry"
  echo "$geometry" | grep -q "Position: 786,459" || fail "the window is not centred at 786,459"
  name=$(xdotool getwindowname "$id")
  [ -n "$name" ] || fail "the window has no caption"

  shot="$artifacts/main_window_wine.png"
  drawn=""
  for _ in $(seq 1 50); do
    sleep 0.1
    import -window root -crop 348x162+786+459 +repage "$shot" 2>/dev/null || continue
    colours=$(convert "$shot" -format "%k" info:)
    read -r tr tg tb <<<"$(pixel "$shot" 150 16)"
    read -r cr cg cb <<<"$(pixel "$shot" 320 140)"
    if [ "$colours" -ge 50 ] && [ "$tb" -gt $((tr + 60)) ] && [ "$cr" -gt 200 ] &&
       [ "$cg" -gt 200 ] && [ "$cb" -gt 200 ]; then
      drawn=1
      break
    fi
  done
  [ -n "$drawn" ] || fail "the screenshot at $shot looks blank or unskinned"
  echo "screenshot: $shot"

  # The skinned close button: the rightmost 40 x 32 of the title bar.
  xdotool mousemove --sync 1114 475
  sleep 0.3
  hover="$artifacts/main_window_close_hover_wine.png"
  import -window root -crop 348x162+786+459 +repage "$hover"
  read -r hr hg hb <<<"$(pixel "$hover" 338 4)"
  [ "$hr" -gt $((hb + 80)) ] || fail "the close button does not light up under the mouse"
  xdotool click 1
  if wait_end "$pid" 300; then
    [ "$status" -eq 0 ] || fail "exit code $status after the close button, 0 expected"
  else
    fail "the program did not end after its close button"
    kill "$pid" 2>/dev/null
  fi
else
  fail "no 348 x 162 window appeared"
  kill "$pid" 2>/dev/null
fi

# ---- A broken form: the error box, then exit code -1 ------------------------------------------
echo "[ RUN      ] AppWindowWine.BrokenFormShowsTheErrorBoxAndEndsWithMinusOne"
broken="$artifacts/../wine-app-window-broken"
rm -rf "$broken"
mkdir -p "$broken"
cp "$program" "$broken/"
echo "this is not form data" >"$broken/main_window.form"
(cd / && exec wine "$broken/$(basename "$program")") &
pid=$!
box=""
for _ in $(seq 1 300); do
  for id in $(xdotool search --onlyvisible --name webclient-shell 2>/dev/null); do
    box=$id
  done
  [ -n "$box" ] && break
  sleep 0.2
done
if [ -n "$box" ]; then
  sleep 0.5
  import -window "$box" "$artifacts/error_box_wine.png" 2>/dev/null
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key Return
  if wait_end "$pid" 300; then
    [ "$status" -eq 255 ] || fail "exit code $status after the error box, 255 (-1) expected"
  else
    fail "the program did not end after its error box"
    kill "$pid" 2>/dev/null
  fi
else
  fail "no error box appeared"
  kill "$pid" 2>/dev/null
fi
rm -rf "$broken"

wineserver -k 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "[  PASSED  ] the program's window under wine"
