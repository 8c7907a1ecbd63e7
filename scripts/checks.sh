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

# The folder the demo keeps its database in ($1) can be made and written (by the user "postgres"
# too when root runs the cluster as that user), said at once rather than after a long build.
varno_datadir() {
  local dir=$1 probe existed=0
  [ -d "$dir" ] && existed=1
  if ! mkdir -p "$dir" 2>/dev/null; then
    echo "$varno_cmd: the demo data folder $dir cannot be created;" \
      "set VARNO_DEMO_PGDIR to a folder of yours and run again" >&2
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir" 2>/dev/null || true
    if ! (cd / && runuser -u postgres -- sh -c 'test -d "$1" && test -w "$1" && test -x "$1"' sh "$dir") 2>/dev/null; then
      [ "$existed" = 1 ] || rmdir "$dir" 2>/dev/null || true
      echo "$varno_cmd: the demo data folder $dir cannot be written by the user postgres, who runs the" \
        "database (a folder under /root, say); set VARNO_DEMO_PGDIR to another folder and run again" >&2
      exit 1
    fi
    return
  fi
  if ! probe=$(mktemp "$dir/.varno-probe.XXXXXX" 2>/dev/null); then
    echo "$varno_cmd: the demo data folder $dir cannot be written;" \
      "set VARNO_DEMO_PGDIR to a folder of yours and run again" >&2
    exit 1
  fi
  rm -f "$probe"
}

# Qt's folder for the program's runtime files: the session's XDG_RUNTIME_DIR, or a private folder
# under TMPDIR when there is none (Qt would warn about it on every start).
varno_runtime_dir() {
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ]; then return; fi
  local dir=${TMPDIR:-/tmp}/varno-runtime-$(id -u)
  (umask 077; mkdir -p "$dir") 2>/dev/null && chmod 700 "$dir" 2>/dev/null && [ -O "$dir" ] || return 0
  export XDG_RUNTIME_DIR=$dir
}
