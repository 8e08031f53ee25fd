#!/usr/bin/env bash
# Checks that krothals-match gives the same results whichever compiler, optimisation level and
# standard library built it: a peer built by another toolchain must never desync. Runs a table of
# matches with four builds of krothals-match and compares their whole `--json` results (checksum,
# ticks, ranking):
#   g++ -O2        the build folder ($KROTHALS_BUILD_DIR, default build/)
#   clang -O2      $KROTHALS_CLANG_BUILD_DIR (default build-clang/), with clang 14 and libstdc++
#   g++ -O0        build-O0/, krothals-match only
#   clang libc++   build-libcxx/, krothals-match only, clang 14 with libc++ ({fmt} header-only)
# A folder that is not there yet is configured; only krothals-match is built in each.
# Exit 0 when every run agrees, 1 when one differs (both results are printed), 2 on a bad argument.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [[ $# -gt 0 ]]; then
  echo "determinism: takes no arguments (got \"$1\")" >&2
  exit 2
fi

scripts/setup clang-14 libc++-14-dev libc++abi-14-dev
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(scripts/jobs)}
clangxx=clang++-14

names=("g++ -O2" "clang -O2" "g++ -O0" "clang libc++")
dirs=("${KROTHALS_BUILD_DIR:-build}" "${KROTHALS_CLANG_BUILD_DIR:-build-clang}" build-O0 build-libcxx)
# The compiler and build type each folder must have been configured with.
want_compiler=(GNU Clang GNU Clang)
want_type=(RelWithDebInfo RelWithDebInfo Debug RelWithDebInfo)
configure_args=(
  ""
  "-DCMAKE_CXX_COMPILER=$clangxx"
  "-DCMAKE_BUILD_TYPE=Debug -DKROTHALS_BENCH=OFF -DKROTHALS_WERROR=ON"
  "-DCMAKE_CXX_COMPILER=$clangxx -DKROTHALS_BENCH=OFF -DKROTHALS_WERROR=ON"
)

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
compiler_of() { sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -1; }

for i in "${!dirs[@]}"; do
  dir=${dirs[$i]}
  start=$SECONDS
  if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    # shellcheck disable=SC2086  # the arguments are words
    if [[ $i -eq 3 ]]; then
      cmake -S . -B "$dir" -G Ninja ${configure_args[$i]} \
        "-DCMAKE_CXX_FLAGS=-stdlib=libc++ -DFMT_HEADER_ONLY" \
        "-DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -Wl,--as-needed" >/dev/null
    else
      cmake -S . -B "$dir" -G Ninja ${configure_args[$i]} >/dev/null
    fi
  fi
  compiler_id=$(compiler_of "$dir")
  build_type=$(cache_value "$dir" CMAKE_BUILD_TYPE)
  build_type=${build_type:-RelWithDebInfo}  # the project's default (CMakeLists.txt)
  if [[ "$compiler_id" != "${want_compiler[$i]}" || "$build_type" != "${want_type[$i]}" ]]; then
    echo "determinism: $dir is configured with $compiler_id, $build_type; the ${names[$i]} build needs ${want_compiler[$i]}, ${want_type[$i]}" >&2
    exit 1
  fi
  if ! log=$(cmake --build "$dir" --target krothals-match 2>&1); then
    tail -n 40 <<<"$log"
    echo "determinism: the ${names[$i]} build of krothals-match failed in $dir" >&2
    exit 1
  fi
  echo "determinism: built ${names[$i]} in $dir ($((SECONDS - start)) s)"
done

# The libc++ build must not have pulled libstdc++ in (through a compiled library such as libfmt).
if readelf -d "${dirs[3]}/app/krothals-match" | grep -q 'libstdc++'; then
  echo "determinism: ${dirs[3]}/app/krothals-match links libstdc++ as well as libc++" >&2
  exit 1
fi

runs=(
  "solo-seed-1|--mode solo --seed 1 --bots 10 --players 4 --until-end"
  "solo-seed-2|--mode solo --seed 2 --bots 10 --players 4 --until-end"
  "solo-seed-3|--mode solo --seed 3 --bots 10 --players 4 --until-end"
  "tutorial|--mode tutorial --until-end"
  "peers|--mode solo --peers 4 --latency-ticks 3 --drop 0.1 --until-end"
  "sync-test|--mode solo --sync-test --ticks 3000"
)

printf '%-12s' run
for name in "${names[@]}"; do printf ' %-18s' "$name"; done
echo
failed=0
declare -A millis
now_ms() { local t=${EPOCHREALTIME/./}; echo $(( t / 1000 )); }
for run in "${runs[@]}"; do
  label=${run%%|*}
  read -r -a args <<<"${run#*|}"
  results=()
  printf '%-12s' "$label"
  for i in "${!dirs[@]}"; do
    start=$(now_ms)
    status=0
    result=$("${dirs[$i]}/app/krothals-match" "${args[@]}" --json 2>&1) || status=$?
    [[ $status -eq 0 ]] || result="exit $status: $result"
    millis[$i]=$(( ${millis[$i]:-0} + $(now_ms) - start ))
    results+=("$result")
    checksum=$(sed -n 's/.*"checksum": "\([0-9a-f]*\)".*/\1/p' <<<"$result" | head -1)
    printf ' %-18s' "${checksum:-none}"
  done
  same=1
  for i in "${!dirs[@]}"; do [[ "${results[$i]}" == "${results[0]}" ]] || same=0; done
  if [[ $same -eq 1 && "${results[0]}" == "{"* ]]; then
    echo " same"
  else
    echo " DIFFERENT"
    failed=1
    for i in "${!dirs[@]}"; do echo "  ${names[$i]}: ${results[$i]}"; done
  fi
done
for i in "${!dirs[@]}"; do
  printf 'determinism: %s ran the table in %d.%02d s\n' "${names[$i]}" $((millis[$i] / 1000)) $((millis[$i] % 1000 / 10))
done
if [[ $failed -ne 0 ]]; then
  echo "determinism: the builds disagree" >&2
  exit 1
fi
echo "determinism: ${#runs[@]} passed, 0 failed"
