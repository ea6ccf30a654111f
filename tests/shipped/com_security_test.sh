#!/usr/bin/env bash
# Every program that runs as administrator and uses COM sets the process's
# COM security at its start, before it makes or reaches any object: custom
# marshalling off, identify-level impersonation, a descriptor of its own
# (vcl/ComSecurity.h). Wine accepts the call and applies nothing, but its
# trace of the COM library names each call with its arguments in the order
# they were made. Wine writes that trace to the Linux side's error output,
# which a Windows pipe never sees: each program is started here, with the
# trace on, until it ends or has set the security or made an object (what
# comes first decides), and a little longer, then the trace is read.
# Usage: com_security_test.sh PROGRAM ARGUMENTS [PROGRAM ARGUMENTS...]
# (in the Wine environment the test runner sets up: WINE, WINEPREFIX)
set -u
failed=0
fail() { echo "FAILED: $1: $2"; failed=1; }

while [ $# -ge 2 ]; do
  program=$1 arguments=$2
  shift 2
  name=$(basename "$program")
  trace=$(mktemp)
  # Word splitting of the arguments is meant: they are plain switches.
  # shellcheck disable=SC2086
  WINEDEBUG=-all,+ole "$WINE" "$program" $arguments >/dev/null 2>"$trace" &
  pid=$!
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    grep -qE ':ole:(CoCreateInstance|CoInitializeSecurity )' "$trace" && break
    sleep 0.1
  done
  # Time for a second call, which would be a fault too.
  kill -0 "$pid" 2>/dev/null && sleep 2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null

  line_of() { grep -n -m1 -- "$1" "$trace" | cut -d: -f1; }
  joined=$(line_of ':ole:CoInitializeEx ')
  security=$(line_of ':ole:CoInitializeSecurity ')
  object=$(line_of ':ole:CoCreateInstance')
  if [ -z "$security" ]; then
    fail "$name" "no CoInitializeSecurity"
  else
    [ -n "$joined" ] && [ "$joined" -lt "$security" ] || fail "$name" "security set before the thread joined COM"
    [ -z "$object" ] || [ "$security" -lt "$object" ] || fail "$name" "an object was made before the security was set"
    [ "$(grep -c ':ole:CoInitializeSecurity ' "$trace")" -eq 1 ] || fail "$name" "security set more than once"
    call=$(grep -m1 ':ole:CoInitializeSecurity ' "$trace")
    arguments=${call#*CoInitializeSecurity }
    # A descriptor; every authentication service, none listed; level 0
    # (RPC_C_AUTHN_LEVEL_DEFAULT); impersonation 2 (RPC_C_IMP_LEVEL_IDENTIFY);
    # capabilities 8192 (EOAC_NO_CUSTOM_MARSHAL).
    case "$arguments" in
      0000000000000000,*) fail "$name" "no descriptor: $call" ;;
    esac
    case "$arguments" in
      *", -1, 0000000000000000, 0000000000000000, 0, 2, 0000000000000000, 8192, 0000000000000000"*) ;;
      *) fail "$name" "arguments: $call" ;;
    esac
  fi
  [ "$failed" -eq 0 ] || sed 's/^/  /' "$trace" | tail -n 40
  rm -f "$trace"
  [ "$failed" -eq 0 ] && echo "ok: $name sets the COM security at its start"
done
exit $failed
