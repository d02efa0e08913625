#!/usr/bin/env bash
# How long a second start takes to hand over to the running launcher, as a
# desktop shortcut or a panel runs it: `tessellon --show` from its exec to its
# exit, the running launcher shown by then. Tessellon starts hidden on a
# private virtual display with a scratch home of a few generated application
# bundles; once it is ready, the second start runs R times, 0.3 s apart (the
# launcher is hidden again with Escape between runs). Prints every time and
# the median, in milliseconds.
#
# usage: bench/handover.sh [--binary PATH] [--runs R] [--rofi] [--keep]
#   --binary P    the tessellon to measure (default: a Release build made in
#                 build-release/ of this checkout)
#   --runs R      second starts to time (default: 21)
#   --rofi        after each second start, time a cold start of full-screen
#                 rofi (drun, as bench/peer_start.sh runs it as "rofi-full") to
#                 its first frame with content, on the same display, and print
#                 its median and the hand-over's ratio to it: the share of a
#                 whole launcher start that a second start costs, under the
#                 machine's load of the moment
#   --keep        keep the scratch directory (its log has tessellon's output)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=""
runs=21
keep=0
rofi=0
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --rofi) rofi=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

source "$root/bench/peer/launcher_run.sh"
resolve_tessellon_binary

scratch=$(mktemp -d /tmp/tessellon-handover.XXXXXX)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ "$keep" -eq 1 ] && echo "scratch: $scratch" || rm -rf "$scratch"
}
trap cleanup EXIT

source "$root/bench/peer/xvfb.sh"
start_private_xvfb

home="$scratch/home"
mkdir -p "$home/Applications" "$home/data" "$home/config" "$home/cache" "$home/state" "$home/empty-data-dirs" \
  "$home/runtime"
chmod 700 "$home/runtime"
# Both starts are timed alike, by a small C program from just before the
# exec: the shell's forks around a command would add their own milliseconds.
exit_probe="$scratch/exit_wait"
cc -O2 -o "$exit_probe" "$root/bench/peer/exit_wait.c"
if [ "$rofi" -eq 1 ]; then
  command -v rofi >/dev/null 2>&1 && [ -f /usr/include/X11/extensions/Xdamage.h ] ||
    { echo "--rofi needs rofi, which no script here installs, and libxdamage-dev (bench/peer_start.sh installs that)" >&2; exit 1; }
  probe="$scratch/map_wait"
  cc -O2 -o "$probe" "$root/bench/peer/map_wait.c" -lXdamage -lXtst -lX11
  mkdir -p "$home/data/applications"
  python3 "$root/bench/peer/make_bundles.py" 12 "$home" --icon-size 128 --desktop-entries
else
  python3 "$root/bench/peer/make_bundles.py" 12 "$home" --icon-size 128
fi

run_env=(env -u APP_STATE_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
  XDG_DATA_DIRS="$home/empty-data-dirs" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/no-bus" GSETTINGS_BACKEND=memory QT_QPA_PLATFORM=xcb
  LC_ALL=C.UTF-8)
log="$scratch/tessellon.log"
"${run_env[@]}" "$binary" --state-dir "$home/state" --no-animation >"$log" 2>&1 &
app_pid=$!

launcher_visible() { xdotool search --onlyvisible --name '^Tessellon$' >/dev/null 2>&1; }
launcher_hidden() { ! launcher_visible; }
wait_until 60 grep -q '^\[ready\]' "$log" || { echo "tessellon did not get ready:" >&2; cat "$log" >&2; exit 1; }
xdotool mousemove 960 540

times=()
rofi_times=()
for _ in $(seq "$runs"); do
  wait_until 10 launcher_visible && xdotool key Escape
  wait_until 10 launcher_hidden || { echo "the launcher did not hide" >&2; exit 1; }
  sleep 0.3
  t=$("${run_env[@]}" "$exit_probe" "$binary" --state-dir "$home/state" --show 2>/dev/null |
    sed -n 's/.*exit_ms=\([0-9.]*\) status=0$/\1/p' || true)
  [ -n "$t" ] || { echo "the second start failed" >&2; exit 1; }
  times+=("$t")
  if [ "$rofi" -eq 1 ]; then
    r=$("${run_env[@]}" "$probe" 300 rofi -show drun -no-config -theme-str 'window {fullscreen: true;}' 2>/dev/null |
      sed -n 's/.*pixels_ms=\([-0-9.]*\).*/\1/p' || true)
    [ -n "$r" ] && awk -v r="$r" 'BEGIN { exit !(r >= 0) }' && rofi_times+=("$r")
  fi
done

printf '%s\n' "${times[@]}" | sort -g | awk '
  { t[NR] = $1 }
  END {
    printf "hand-over (ms):"; for (i = 1; i <= NR; i++) printf " %.1f", t[i]; printf "\n"
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "median %.1f ms over %d second starts\n", m, NR
  }'
if [ "$rofi" -eq 1 ]; then
  printf '%s\n' "${rofi_times[@]}" | sort -g | awk -v hand="$(printf '%s\n' "${times[@]}" | sort -g | awk '
    { t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')" '
    { t[NR] = $1 }
    END {
      if (NR == 0) { print "rofi-full: no frame measured"; exit }
      m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "rofi-full cold start to its first frame: median %.1f ms over %d starts; hand-over / rofi-full %.2f\n", m, NR, hand / m
    }'
fi
