#!/usr/bin/env bash
# Command-line behaviour of krothals-tables: dump against the fixtures' expected JSON, build and
# dump round trips, timing output, and exit 2 with a reason on bad input.
set -u
bin=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Compares two JSON files; numbers that are not integers are compared as 32-bit floats.
same_json() {
  python3 - "$1" "$2" <<'PY'
import json, struct, sys
def norm(v):
    if isinstance(v, bool) or v is None or isinstance(v, (int, str)):
        return v
    if isinstance(v, float):
        return ("f", struct.pack("<f", v))
    if isinstance(v, list):
        return [norm(x) for x in v]
    return [(k, norm(x)) for k, x in v.items()]
a, b = (json.load(open(p, encoding="utf-8"), object_pairs_hook=dict) for p in sys.argv[1:3])
sys.exit(0 if norm(a) == norm(b) else 1)
PY
}

expect_exit() {  # code, args...
  local code=$1; shift
  "$bin" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq $code ]] || fail "exit $got (want $code) for: $* :: $(cat "$work/err")"
  if [[ $code -eq 2 && $(wc -l <"$work/err") -ne 1 ]]; then fail "want one line of reason for: $*"; fi
}

tables=(UnitTable PilotTable RobotTable UpgradeTable TrophyLeagueTable KrothalPassTable ItemTable ShopTable
        QuestTable SkillLevelValueTable AINameTable BoxInfoTable LanguageTable)
for t in "${tables[@]}"; do
  for f in "$fixtures/$t" "$fixtures/$t.expected.json"; do
    [[ -f "$f" ]] || { echo "fixture not found: $f"; exit 1; }
  done
done
for t in "${tables[@]}"; do
  expect_exit 0 dump "$fixtures/$t"
  cp "$work/out" "$work/$t.json"
  same_json "$work/$t.json" "$fixtures/$t.expected.json" || fail "dump of $t differs from its expected JSON"
  expect_exit 0 build --table "$t" "$fixtures/$t.expected.json" "$work/$t.bin"
  expect_exit 0 dump "$work/$t.bin"
  cmp -s "$work/out" "$work/$t.json" || fail "build and dump of $t differs from the fixture's dump"
done

# An empty table dumps as [].
echo '[]' >"$work/empty.json"
expect_exit 0 build --table RobotTable "$work/empty.json" "$work/empty.bin"
expect_exit 0 dump "$work/empty.bin"
[[ $(cat "$work/out") == "[]" ]] || fail "empty table dumps as: $(cat "$work/out")"

# Timing: one object with every file and the sum.
expect_exit 0 time --repeat 3 "$fixtures/RobotTable" "$fixtures/LanguageTable"
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert len(d)==3 and d['all']>0" "$work/out" ||
  fail "time output: $(cat "$work/out")"

# Bad input.
head -c 300 "$fixtures/ShopTable" >"$work/truncated"
expect_exit 2 dump "$work/truncated"
grep -q "offset" "$work/err" || fail "truncated stream: no offset in: $(cat "$work/err")"
printf '\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00\x2a' >"$work/badrecord"
expect_exit 2 dump "$work/badrecord"
grep -q "offset 17 (unknown record)" "$work/err" || fail "bad record: $(cat "$work/err")"
expect_exit 2 dump "$work/missing"
echo '[[1, {"Id": 1, "Name": "x", "Colour": 3}]]' >"$work/unknown.json"
expect_exit 2 build --table AINameTable "$work/unknown.json" "$work/x.bin"
grep -q Colour "$work/err" || fail "unknown member not named: $(cat "$work/err")"
echo '[[1, {"Id": 1}]]' >"$work/short.json"
expect_exit 2 build --table AINameTable "$work/short.json" "$work/x.bin"
grep -q "member Name is missing" "$work/err" || fail "missing member: $(cat "$work/err")"
echo '[[1, {"Id": 1.5, "Name": null}]]' >"$work/type.json"
expect_exit 2 build --table AINameTable "$work/type.json" "$work/x.bin"
echo '[[1, {"Id": 1, "Name": null}], [1, {"Id": 2, "Name": null}]]' >"$work/twice.json"
expect_exit 2 build --table AINameTable "$work/twice.json" "$work/x.bin"
grep -q "twice" "$work/err" || fail "duplicate key: $(cat "$work/err")"
echo '[["K", ["a", "b", "c"]]]' >"$work/lang.json"
expect_exit 2 build --table LanguageTable "$work/lang.json" "$work/x.bin"
echo '[' >"$work/broken.json"
expect_exit 2 build --table AINameTable "$work/broken.json" "$work/x.bin"
expect_exit 2 build --table NoSuchTable "$work/empty.json" "$work/x.bin"
expect_exit 2 time --repeat 0 "$fixtures/RobotTable"
expect_exit 2 frobnicate
expect_exit 0 --help

[[ $failures -eq 0 ]] || exit 1
echo "all passed"
