#!/usr/bin/env bash
# Command-line behaviour of krothals-match: results, determinism, exit codes.
set -u
bin=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_exit() {  # code, args...
  local code=$1; shift
  "$bin" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq $code ]] || fail "exit $got (want $code) for: $* :: $(cat "$work/err")"
  if [[ $code -eq 2 && $(wc -l <"$work/err") -ne 1 ]]; then fail "want one line of reason for: $*"; fi
}

# The same seed gives the same checksum; the pinned value moves only with a deliberate change of
# the rules, the content or the runner's built-in scripts (six bots and one scripted human).
a=$("$bin" --seed 5 --ticks 300 --json)
b=$("$bin" --seed 5 --ticks 300 --json)
[[ "$a" == "$b" ]] || fail "two runs differ: $a / $b"
[[ "$a" == '{"ticks": 300, "game_state": "Playing", "first_playing_tick": 181, "checksum": "31263641f6bc246a", "finished": false, '* ]] || fail "seed 5: $a"
[[ $("$bin" --dt-raw 1024 --json) == *'"first_playing_tick": 193'* ]] || fail "dt 1024"
[[ $("$bin" --mode tutorial --json) == *'"first_playing_tick": 1,'* ]] || fail "tutorial"
[[ $("$bin" --ticks 0 --json) == *'"game_state": "Ready", "first_playing_tick": null'* ]] || fail "ticks 0"
[[ $("$bin" --bots 0 --dump-setup) == "01000000723b90498d2e0adc0000000000000000010000000000000000000000"* ]] || fail "dump solo"
[[ $("$bin" --bots 0 --players 0 --dump-setup | wc -l) -eq 1 ]] || fail "no players: no player records"
# The built set-up: AICount 6 by default, 9 with --bots 9, one human record by default.
[[ $("$bin" --dump-setup | head -1) == "01000000723b90498d2e0adc00000000000000000100000000000000"06000000* ]] || fail "six bots"
[[ $("$bin" --dump-setup | wc -l) -eq 2 ]] || fail "one human by default"

# Whole matches. A Solo match with nine bots ends with one winner or none, alike twice; every
# player is ranked, the bots by name and without a slot.
a=$("$bin" --seed 9 --bots 9 --until-end --json)
b=$("$bin" --seed 9 --bots 9 --until-end --json)
[[ "$a" == "$b" ]] || fail "whole match differs: $a / $b"
[[ "$a" == *'"finished": true'* ]] || fail "not finished: $a"
[[ $(grep -o '"bot": true' <<<"$a" | wc -l) -ge 9 && $(grep -o '"slot": 0' <<<"$a" | wc -l) -ge 1 ]] || fail "ranking: $a"
[[ "$a" == *'"name": "Anvil"'* && "$a" == *'"name": "Ion"'* ]] || fail "bot names: $a"
# The sync test and the plain run play the same match: same inputs, same end, same checksum.
plain=$("$bin" --until-end --json)
sync=$("$bin" --sync-test --until-end --json) || fail "sync test until the end: $sync"
[[ "${plain#*\"checksum\"}" == "${sync#*\"checksum\"}" ]] || fail "sync test and plain run differ: $plain / $sync"
[[ "$sync" == *'"finished": true'* ]] || fail "sync test not finished: $sync"
# Four peers over a lossy, slow network agree at the end (the run fails otherwise).
peers=$("$bin" --peers 4 --latency-ticks 6 --drop 0.05 --until-end --json) || fail "peers until the end: $peers"
[[ "$peers" == *'"finished": true'* && $(grep -o '"bot": false' <<<"$peers" | wc -l) -ge 4 ]] || fail "peers: $peers"
# A recorded whole match plays back to the same end and ranking.
rec=$("$bin" --seed 3 --until-end --replay-out "$work/end.replay" --json) || fail "record whole match: $rec"
play=$("$bin" --replay-in "$work/end.replay" --json) || fail "play whole match: $play"
[[ "${rec#*\"ticks\"}" == "${play#*\"ticks\"}" ]] || fail "whole-match replay: $rec / $play"
# Two idle humans on one spot and no bots: the danger zone fells both on one tick, no winner.
echo '{"Name": "Zo\u00eb"}' >"$work/zoe.json"
a=$("$bin" --player "$work/zoe.json" --player "$work/zoe.json" --idle --bots 0 --until-end --json)
[[ "$a" == *'"finished": true, "winner": null'* && "$a" == *'"name": "Zoë"'* ]] || fail "fallen together: $a"
# The tutorial's route reaches step End with its one human alive; the text shows the ranking.
a=$("$bin" --mode tutorial --until-end --json)
[[ "$a" == *'"finished": true, "winner": {"slot": 0'* ]] || fail "tutorial route: $a"
# A --player record names the tutorial's human; its start point stays the course's.
echo '{"Name": "Zo\u00eb", "RobotType": "Marine", "StartPosition": {"X": 65536, "Y": 131072}}' >"$work/marine.json"
b=$("$bin" --mode tutorial --until-end --json --player "$work/marine.json")
[[ "$b" == *'"name": "Zoë", "robot": "Marine"'* && "$b" == *'"finished": true'* ]] || fail "tutorial player: $b"
expect_exit 0 --until-end --bots 2
grep -q '^winner: ' "$work/out" && grep -q '^rank  slot  name' "$work/out" || fail "ranking table: $(cat "$work/out")"
[[ ! -s "$work/err" ]] || fail "progress lines on a pipe: $(cat "$work/err")"

# Set-up files.
cat >"$work/config.json" <<'JSON'
{"Seed": -3, "Map": "Resources/DB/Map1", "GameMode": "Solo", "RoomRankClass": "Rookie", "AICount": 1,
 "AIName": [null], "AIRobotType": ["Sniper"], "AIPilotType": [4], "AIStartPosition": [{"X": 65536, "Y": -131072}]}
JSON
cat >"$work/player.json" <<'JSON'
{"Name": "Zoë", "RobotType": "Marine", "RobotLevel": 3, "StartPosition": {"X": 1, "Y": 2}}
JSON
expect_exit 0 --config "$work/config.json" --player "$work/player.json" --player "$work/player.json" --dump-setup
[[ $(wc -l <"$work/out") -eq 3 ]] || fail "dump with players: $(cat "$work/out")"
expect_exit 0 --config "$work/config.json" --ticks 10
# Humans from --player files: a Solo match with one idle player runs its 3 minutes, alike twice.
expect_exit 0 --player "$work/player.json" --ticks 10800
grep -q "players: 1" "$work/out" || fail "idle player: $(cat "$work/out")"
a=$("$bin" --player "$work/player.json" --ticks 600 --json)
b=$("$bin" --player "$work/player.json" --ticks 600 --json)
[[ "$a" == "$b" ]] || fail "players: $a / $b"
# A whole Solo match with its placed items and its train, alike twice.
a=$("$bin" --mode solo --ticks 10800 --player "$work/player.json" --json)
b=$("$bin" --mode solo --ticks 10800 --player "$work/player.json" --json)
[[ "$a" == "$b" && "$a" == *'"ticks": 10800'* ]] || fail "solo match: $a / $b"
expect_exit 0 --config "$work/config.json" --player "$work/player.json" --player "$work/player.json" --ticks 600

echo '{"Seed": 1, "Colour": 3}' >"$work/unknown.json"
expect_exit 2 --config "$work/unknown.json"
grep -q Colour "$work/err" || fail "unknown key not named: $(cat "$work/err")"
for args in "--seed 3" "--mode solo" "--bots 2"; do
  expect_exit 2 --config "$work/config.json" $args
done
# The runner's own flags out of range or at odds.
for args in "--bots 11" "--bots -1" "--players 23" "--players -1" "--mode tutorial --bots 1" \
            "--mode tutorial --players 2" "--mode tutorial --players 0" "--until-end --ticks 5" \
            "--peers 2 --players 3" "--players 1 --player $work/player.json --player $work/player.json"; do
  expect_exit 2 $args
done
expect_exit 0 --mode tutorial --bots 0 --ticks 1
expect_exit 2 --config "$work/missing.json"
expect_exit 2 --dt-raw 0
expect_exit 2 --dt-raw -5
expect_exit 2 --mode arena
expect_exit 2 --ticks -1
expect_exit 2 --bogus
players=(); for i in $(seq 23); do players+=(--player "$work/player.json"); done
expect_exit 2 "${players[@]}"
expect_exit 0 --help

# Content: the real folder loads; a broken file stops the run naming the file and the field.
expect_exit 0 --content "$content" --ticks 1
cp -r "$content" "$work/content"
sed -i 's/"HP": 2800,/"HP": "many",/' "$work/content/Resources/DB/Tables/Robot101.json"
expect_exit 2 --content "$work/content"
grep -q 'Robot101.json: fields.HP: expected an integer' "$work/err" || fail "broken content not named: $(cat "$work/err")"
rm "$work/content/Resources/DB/Tables/Robot101.json"
expect_exit 2 --content "$work/content" --dump-setup
grep -q 'Resources/DB/Tables/Robot101: missing' "$work/err" || fail "missing asset not named: $(cat "$work/err")"
expect_exit 2 --content "$work/nowhere"
echo '{"Seed": 1, "Map": "Resources/DB/Map9"}' >"$work/map9.json"
expect_exit 2 --config "$work/map9.json"
grep -q 'Map: no map asset' "$work/err" || fail "unknown map not named: $(cat "$work/err")"
# Set-up records that no peer starts: a rank class outside -2..0, a map that is not a map, a map
# without what its mode needs (the tutorial course has no railway for a Solo match).
echo '{"Seed": 1, "Map": "Resources/DB/Map1", "GameMode": "Solo", "RoomRankClass": 3}' >"$work/rank.json"
expect_exit 2 --config "$work/rank.json"
grep -q 'RoomRankClass 3 is none of Rookie' "$work/err" || fail "bad rank class not named: $(cat "$work/err")"
echo '{"Seed": 1, "Map": "Resources/DB/Tables/Robot101", "GameMode": "Solo"}' >"$work/notmap.json"
expect_exit 2 --config "$work/notmap.json"
grep -q 'Map: Resources/DB/Tables/Robot101: not a map asset' "$work/err" || fail "non-map not named: $(cat "$work/err")"
echo '{"Seed": 1, "Map": "Resources/DB/Map_Tutorial", "GameMode": "Solo"}' >"$work/norail.json"
expect_exit 2 --config "$work/norail.json" --sync-test
grep -q 'Map_Tutorial: no railway' "$work/err" || fail "map without a railway not named: $(cat "$work/err")"

# Session runs: sync test, replays, several peers.
expect_exit 0 --sync-test --ticks 600
[[ $(cat "$work/out") == *"sync-test: 600 verified ticks"* ]] || fail "sync test: $(cat "$work/out")"
rec=$("$bin" --seed 4 --ticks 240 --replay-out "$work/run.replay" --json) || fail "record: $rec"
play=$("$bin" --replay-in "$work/run.replay" --json) || fail "play: $play"
[[ "${rec#*checksum}" == "${play#*checksum}" && "$play" == *'"ticks": 240'* ]] || fail "replay: $rec / $play"
for arg in "--ticks 5" "--seed 2" "--mode solo" "--config $work/config.json" "--peers 2" "--sync-test" \
           "--until-end" "--bots 2" "--players 2" "--player $work/player.json"; do
  expect_exit 2 --replay-in "$work/run.replay" $arg
done
head -c 64 "$work/run.replay" >"$work/short.replay"
expect_exit 2 --replay-in "$work/short.replay"
cp "$work/run.replay" "$work/flipped.replay"
printf '\x55' | dd of="$work/flipped.replay" bs=1 seek=200 conv=notrunc status=none
expect_exit 2 --replay-in "$work/flipped.replay"
expect_exit 2 --replay-in "$work/nothing.replay"
cp -r "$content" "$work/other"
sed -i 's/"HP": 2800,/"HP": 2801,/' "$work/other/Resources/DB/Tables/Robot101.json"
expect_exit 2 --content "$work/other" --replay-in "$work/run.replay"
expect_exit 0 --peers 3 --latency-ticks 4 --drop 0.1 --ticks 300
expect_exit 2 --peers 0
expect_exit 2 --peers 23
expect_exit 2 --peers 2 --mode tutorial
expect_exit 2 --peers 2 --drop 1
expect_exit 2 --peers 2 --latency-ticks -1
expect_exit 2 --drop 0.1
expect_exit 2 --sync-test --replay-out "$work/x.replay"

[[ $failures -eq 0 ]] || exit 1
echo "all passed"
