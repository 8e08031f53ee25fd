#!/usr/bin/env bash
# An online match on loopback: the relay, one krothals-match --relay (Senior) alone until its room
# exists, then three more; the room has 4 bots; all four play to the match end with the same
# verified checksum at every 600th tick, and the relay shuts down cleanly. About two minutes: the
# 31 s countdown, then the match in real time.
set -u
relay=$1
match=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out "$work"/*.err; do echo "--- $f"; tail -n 20 "$f"; done; exit 1; }
wait_for() {  # file pattern seconds
  for _ in $(seq $(($3 * 20))); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/token"
"$relay" --port 0 --bind 127.0.0.1 --token-file "$work/token" >"$work/relay.out" 2>"$work/relay.err" &
relay_pid=$!
pids+=($relay_pid)
wait_for "$work/relay.out" '"port":' 10 || fail "the relay did not start"
port=$(grep -o '"port":[0-9]*' "$work/relay.out" | cut -d: -f2)

play() {  # n trophies [flags]
  local n=$1 trophies=$2; shift 2
  timeout 300 "$match" --relay "127.0.0.1:$port" --token-file "$work/token" --trophies "$trophies" "$@" \
    >"$work/c$n.out" 2>"$work/c$n.err" &
  pids+=($!)
  eval "c${n}_pid=$!"
}
play 1 601
wait_for "$work/c1.out" '^room: ' 30 || fail "the first player has no room"
play 2 700
play 3 1500
play 4 601 --json
for n in 1 2 3 4; do
  pid_var="c${n}_pid"
  wait "${!pid_var}" || fail "player $n exited $?"
done

# The text runs: the same room, 4 players and 4 bots, the same checksum lines and final checksum.
for n in 1 2 3; do
  grep -q '^players: 4 .*bots: 4$' "$work/c$n.out" || fail "player $n: not 4 players and 4 bots"
  grep '^room: \|^tick \|^checksum: ' "$work/c$n.out" >"$work/c$n.sums"
  [[ $(grep -c '^tick ' "$work/c$n.sums") -ge 1 ]] || fail "player $n: no verified checksums"
done
cmp -s "$work/c1.sums" "$work/c2.sums" && cmp -s "$work/c1.sums" "$work/c3.sums" || fail "the checksums differ"
grep -q '^finished: yes' "$work/c1.out" || fail "the match did not finish"
# The JSON run: the same room, final checksum and verified checksums.
json=$(cat "$work/c4.out")
room=$(sed -n 's/^room: //p' "$work/c1.out")
[[ "$json" == *"\"room\": \"$room\""* ]] || fail "JSON room: $json"
final=$(sed -n 's/^checksum: //p' "$work/c1.out")
[[ "$json" == *"\"checksum\": \"$final\""* ]] || fail "JSON checksum: $json"
for tick in $(sed -n 's/^tick \([0-9]*\) checksum \([0-9a-f]*\)$/\1:\2/p' "$work/c1.out"); do
  [[ "$json" == *"{\"tick\": ${tick%%:*}, \"checksum\": \"${tick##*:}\"}"* ]] || fail "JSON lacks tick ${tick%%:*}: $json"
done

# The relay logged the room and stops cleanly.
grep -q '"event":"room_start"' "$work/relay.out" || fail "no room_start line"
wait_for "$work/relay.out" '"event":"room_end","peak_players":4' 10 || fail "no room_end line"
kill -TERM $relay_pid
for _ in $(seq 300); do kill -0 $relay_pid 2>/dev/null || break; sleep 0.05; done
kill -0 $relay_pid 2>/dev/null && fail "the relay did not stop"
wait $relay_pid || fail "the relay exited $?"
echo "all passed: room $room, $(grep -c '^tick ' "$work/c1.sums") checksums alike"
