# Checks the commands make before a long build, so that a machine that cannot run them says
# why at once. Sourced by run, test and screenshots; each function prints its message with
# the calling command's name ($varno_cmd) and ends the script.

# The temporary folder: $TMPDIR (or /tmp) when it can be written, otherwise a private folder of
# the user's (~/.cache/varno/tmp, mode 0700). Exports TMPDIR for everything started later.
varno_tmpdir() {
  local t=${TMPDIR:-/tmp} priv=${XDG_CACHE_HOME:-$HOME/.cache}/varno/tmp probe
  if probe=$(mktemp -d "$t/varno-probe.XXXXXX" 2>/dev/null); then
    rmdir "$probe"
    export TMPDIR=$t
    return
  fi
  if (umask 077; mkdir -p "$priv") 2>/dev/null && chmod 700 "$priv" 2>/dev/null &&
    probe=$(mktemp -d "$priv/varno-probe.XXXXXX" 2>/dev/null); then
    rmdir "$probe"
    echo "$varno_cmd: the temporary folder $t cannot be written; using $priv instead" >&2
    export TMPDIR=$priv
    return
  fi
  echo "$varno_cmd: no temporary folder can be written: neither $t nor $priv;" \
    "set TMPDIR to a folder of yours and run again" >&2
  exit 1
}

# A screen for the program: the user's display, or a virtual one from xvfb-run. A virtual
# screen that does not come up within 30 s is reported (xvfb-run alone would wait forever).
varno_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then return; fi
  if ! command -v xvfb-run >/dev/null; then
    echo "$varno_cmd: there is no display (DISPLAY is not set) and xvfb-run is not installed;" \
      "install the package xvfb or run from a desktop session" >&2
    exit 1
  fi
  local err rc=0
  err=$(mktemp "$TMPDIR/varno-xvfb.XXXXXX")
  timeout -k 5 30 xvfb-run -a -e "$err" -s "-screen 0 1366x768x24" true </dev/null >/dev/null 2>>"$err" || rc=$?
  if [ "$rc" -ne 0 ]; then
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "$varno_cmd: there is no display, and the virtual one (xvfb-run) did not start within 30 s" >&2
    else
      echo "$varno_cmd: there is no display, and the virtual one (xvfb-run) could not be started:" >&2
    fi
    awk 'NF && !seen[$0]++ { print "  " $0 }' "$err" >&2
    rm -f "$err"
    echo "$varno_cmd: run from a desktop session (DISPLAY set) or mend what Xvfb reports above" >&2
    exit 1
  fi
  rm -f "$err"
  varno_xvfb=1
}
