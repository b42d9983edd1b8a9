#!/usr/bin/env bash
# scripts/apt-get-waiting over a stand-in apt-get: it runs apt-get again while a lock is held
# and passes it the time left for dpkg's lock, gives up with a message at its bound, and
# fails at once on any other failure.
#   apt_get_waiting_test.sh SOURCE_FOLDER
set -euo pipefail
waiting="$1/scripts/apt-get-waiting"
fail() { echo "FAIL: $*" >&2; exit 1; }
# As root it runs apt-get from PATH; otherwise through sudo, which this stand-in can't be.
[ "$(id -u)" -eq 0 ] || { echo "not root: the stand-in apt-get would not be the one sudo runs"; exit 77; }

stub=$(mktemp -d)
trap 'rm -rf "$stub"' EXIT
# Fails with apt-get's message for a held lock as many times as the file "locked" says (or
# always), then with "other" a failure of another kind, else succeeds; logs each call.
cat >"$stub/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB/calls"
locked=$(cat "$STUB/locked")
if [ "$locked" = always ] || [ "$locked" -gt 0 ]; then
  [ "$locked" = always ] || echo $((locked - 1)) >"$STUB/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
  exit 100
fi
[ -f "$STUB/other" ] && { echo "E: Unable to locate package no-such-package" >&2; exit 100; }
echo "done"
STUB
chmod +x "$stub/apt-get"
export STUB="$stub" PATH="$stub:$PATH"

run() {  # run LOCKED [other] -- ARGS...: sets $status, $out, $err, $calls
  : >"$stub/calls"
  echo "$1" >"$stub/locked"
  rm -f "$stub/other"
  [ "$2" = other ] && touch "$stub/other"
  shift 3
  set +e
  out=$("$waiting" "$@" 2>"$stub/err")
  status=$?
  set -e
  err=$(cat "$stub/err")
  calls=$(wc -l <"$stub/calls")
}

# A lock held for two tries: a third runs and succeeds, after one message.
TARNWICK_APT_LOCK_WAIT=60 run 2 - -- update -qq
[ "$status" -eq 0 ] || fail "a lock released after two tries fails with $status: $err"
[ "$calls" -eq 3 ] || fail "apt-get ran $calls times, not 3"
[ "$out" = "done" ] || fail "apt-get's output is '$out'"
[ "$(grep -c 'Waiting up to 60 s for another package manager' <<<"$err")" -eq 1 ] || fail "no one message says it waits: $err"
grep -q 'process 4242 (apt-get)' <<<"$err" || fail "the message does not say who holds the lock: $err"
if grep -q 'Unable to lock directory' <<<"$err"; then fail "the complaints of the tries that waited are shown: $err"; fi
while read -r line; do
  [[ $line =~ ^-o\ DPkg::Lock::Timeout=([0-9]+)\ update\ -qq$ ]] || fail "apt-get was run as '$line'"
  ((BASH_REMATCH[1] <= 60)) || fail "dpkg's lock is given ${BASH_REMATCH[1]} s, beyond the bound"
done <"$stub/calls"

# A lock that stays: it gives up at its bound, with apt-get's status and a message.
TARNWICK_APT_LOCK_WAIT=2 run always - -- update -qq
[ "$status" -eq 100 ] || fail "a lock that stays ends with $status, not apt-get's 100"
[ "$calls" -ge 2 ] || fail "apt-get ran $calls times in the 2 s it waited"
grep -q 'Gave up after 2 s' <<<"$err" || fail "no message says it gave up: $err"
grep -q 'Could not get lock' <<<"$err" || fail "apt-get's own message is not shown at the end: $err"

# Another failure: at once, once, with apt-get's message and status.
TARNWICK_APT_LOCK_WAIT=60 run 0 other -- install -y no-such-package
[ "$status" -eq 100 ] || fail "another failure ends with $status"
[ "$calls" -eq 1 ] || fail "another failure ran apt-get $calls times"
grep -q 'Unable to locate package' <<<"$err" || fail "apt-get's message is not shown: $err"
if grep -q 'Waiting' <<<"$err"; then fail "it waited on a failure that is not a lock"; fi
echo "apt-get-waiting waits for a held lock, within its bound"
