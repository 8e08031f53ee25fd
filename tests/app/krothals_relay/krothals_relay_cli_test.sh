#!/usr/bin/env bash
# Command-line behaviour of krothals-relay: bad flags and token files, start-up lines, clean stop.
set -u
bin=$1
match=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_bad() {  # args...: exit 2 with one line naming the input
  timeout 10 "$bin" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq 2 ]] || fail "exit $got (want 2) for: $* :: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "want one line of reason for: $* :: $(cat "$work/err")"
}

printf 'token\n' >"$work/token"
: >"$work/empty"
head -c 5000 /dev/zero | tr '\0' 'a' >"$work/long"
ok=(--bind 127.0.0.1 --token-file "$work/token")
expect_bad
expect_bad --port
expect_bad --port 70000 "${ok[@]}"
expect_bad --port -1 "${ok[@]}"
expect_bad --port abc "${ok[@]}"
expect_bad --port 99999999999999999999 "${ok[@]}"
expect_bad --port 0 --max-rooms 0 "${ok[@]}"
expect_bad --port 0 --max-rooms 100001 "${ok[@]}"
expect_bad --port 0 --max-peers 4096 "${ok[@]}"
expect_bad --port 0 --workers 0 "${ok[@]}"
expect_bad --port 0 --workers 65 "${ok[@]}"
expect_bad --port 0 --peer-timeout 0 "${ok[@]}"
expect_bad --port 0 --peer-timeout nan "${ok[@]}"
expect_bad --port 0 --peer-timeout 1e9 "${ok[@]}"
expect_bad --port 0 --bind not-an-address --token-file "$work/token"
expect_bad --port 0 --bogus "${ok[@]}"
expect_bad --port 0 --bind 127.0.0.1                       # no token and not --insecure-dev
expect_bad --port 0 "${ok[@]}" --insecure-dev              # both
for f in /nonexistent/token /dev/zero "$work" "$work/empty" "$work/long"; do
  expect_bad --port 0 --bind 127.0.0.1 --token-file "$f"
done
grep -q -- '--token-file' "$work/err" || fail "the token file's flag is named: $(cat "$work/err")"

# Starts on a free port, says which, and stops cleanly on SIGTERM and on SIGINT.
for sig in TERM INT; do
  "$bin" --port 0 "${ok[@]}" >"$work/out" 2>"$work/err" &
  pid=$!
  # Up to 30 s: a loaded or sanitized build starts slowly; a started relay answers at once.
  for _ in $(seq 600); do grep -q '{"event":"listening","port":[1-9][0-9]*}' "$work/out" && break; sleep 0.05; done
  grep -q '{"event":"listening","port":[1-9][0-9]*}' "$work/out" || fail "no listening line: $(cat "$work/out")"
  kill -s $sig $pid
  for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "still running after SIG$sig"; fi
  wait $pid
  code=$?
  [[ $code -eq 0 ]] || fail "exit $code after SIG$sig"
  grep -q 'stopped' "$work/err" || fail "no stop line after SIG$sig: $(cat "$work/err")"
done
# Without a token it says so loudly.
"$bin" --port 0 --bind 127.0.0.1 --insecure-dev >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do grep -q '"port":' "$work/out" && break; sleep 0.05; done
kill -s TERM $pid
wait $pid
grep -q 'INSECURE' "$work/err" || fail "--insecure-dev is not announced: $(cat "$work/err")"

# krothals-match --relay: its own flags, and those that would build a set-up or change the tick.
expect_bad_match() {
  timeout 10 "$match" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq 2 ]] || fail "krothals-match exit $got (want 2) for: $* :: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "krothals-match: want one line of reason for: $* :: $(cat "$work/err")"
}
r=(--relay 127.0.0.1:9 --trophies 700)
expect_bad_match --relay 127.0.0.1:9
expect_bad_match --trophies 700
expect_bad_match --token-file "$work/token"
expect_bad_match --relay 127.0.0.1 --trophies 700
expect_bad_match --relay 127.0.0.1:0 --trophies 700
expect_bad_match --relay 127.0.0.1:70000 --trophies 700
expect_bad_match --relay 127.0.0.1:9 --trophies -1
expect_bad_match --relay 127.0.0.1:9 --trophies 1000001
expect_bad_match "${r[@]}" --token-file /dev/zero
expect_bad_match "${r[@]}" --token-file "$work"
for extra in "--config x.json" "--mode solo" "--seed 3" "--bots 2" "--player p.json" "--players 2" "--peers 2" \
             "--sync-test" "--replay-in r" "--dt-raw 1024" "--ticks 10"; do
  # shellcheck disable=SC2086
  expect_bad_match "${r[@]}" $extra
done

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
