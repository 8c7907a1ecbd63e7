#!/usr/bin/env bash
# The fuzzing build of the bank-slip component, as a developer makes it (clang,
# -DVARNO_FUZZ=ON, tests on), limited to the bank-slip targets: it must link, its plain
# tests must pass, and each return-file fuzzer must run over its seeds and a thousand
# inputs of its own (a fixed seed, so a run is repeatable).
#   check_fuzz_build.sh <source folder> <build folder> [compiler launcher] [cmake arguments]
# The suite passes its own build's VARNO_WERROR, so a warning clang alone gives fails it too.
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
launcher=${3:-}
shift $(($# < 3 ? $# : 3))
jobs=${VARNO_JOBS:-4}
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DVARNO_FUZZ=ON -DVARNO_TESTS=ON -DVARNO_BENCH=OFF -DVARNO_ONLY=src/bankslips "$@")
if [ -n "$launcher" ]; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
fi
cmake -S "$src" -B "$build" -G Ninja "${args[@]}" >/dev/null
fuzzers=(fuzz_retorno_341 fuzz_retorno_240 fuzz_retorno_400)
cmake --build "$build" -j "$jobs" --target bankslips_core_test bankslips_files_test "${fuzzers[@]}"

"$build/tests/bankslips/bankslips_core_test" --gtest_brief=1
"$build/tests/bankslips/files/bankslips_files_test" --gtest_brief=1

corpus=$(mktemp -d "${TMPDIR:-/tmp}/varno-fuzz-corpus.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
for f in "${fuzzers[@]}"; do
  leitor=${f#fuzz_retorno_}
  mkdir -p "$corpus/$leitor"
  # New inputs go to the first folder (a temporary one), never into the seeds.
  "$build/tests/bankslips/files/fuzz/$f" -seed=1 -runs=1000 -max_len=20000 -print_final_stats=0 \
    "$corpus/$leitor" "$src/tests/bankslips/files/fuzz/seeds/$leitor" 2>"$corpus/$f.log" ||
    { cat "$corpus/$f.log" >&2; echo "$f found a fault (above)" >&2; exit 1; }
done
echo "fuzzing build: links, plain tests pass, fuzzers ran"
