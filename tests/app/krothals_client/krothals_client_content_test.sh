#!/usr/bin/env bash
# krothals-client refuses match content it cannot use at start: exit 2 with one line naming it.
set -u
bin=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_refused() {  # what the line names, args...
  local names=$1; shift
  "$bin" --frames 1 "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq 2 ]] || fail "exit $got (want 2) for: $* :: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "want one line for: $* :: $(cat "$work/err")"
  grep -q -- "$names" "$work/err" || fail "the line does not name $names: $(cat "$work/err")"
}

expect_refused "$work/none" --content "$work/none"
expect_refused "/dev/null" --content /dev/null
# The match assets without the networking settings, and settings that are not an object.
mkdir -p "$work/nosettings" && cp -r "$content/Resources" "$work/nosettings/"
expect_refused "Networking.json" --content "$work/nosettings"
mkdir -p "$work/bad/Settings" && cp -r "$content/Resources" "$work/bad/" && echo '[1]' >"$work/bad/Settings/Networking.json"
expect_refused "Networking.json" --content "$work/bad"
rm "$work/bad/Settings/Networking.json" && ln -s /dev/zero "$work/bad/Settings/Networking.json"
expect_refused "Networking.json" --content "$work/bad"
# The shipped content starts.
"$bin" --frames 1 --content "$content" >/dev/null 2>"$work/err" || fail "shipped content: $(cat "$work/err")"

[[ $failures -eq 0 ]] || exit 1
echo "all passed"
