#!/usr/bin/env bash
# Installs what is missing, builds Morvaine with AddressSanitizer and
# UndefinedBehaviorSanitizer, checks a strict release build and clang-tidy,
# and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."

# The order the whole test programs run in below comes from the commit under
# test, so each commit tries another order and a failing one replays with
# SHUFFLE_SEED=N (which wins over the commit). Outside git the seed is 1.
# gtest takes seeds from 1 to 99999.
if [ -z "${SHUFFLE_SEED:-}" ]; then
    commit=$(git rev-parse HEAD 2>/dev/null || true)
    if [ -n "$commit" ]; then
        SHUFFLE_SEED=$(( 0x${commit:0:8} % 99999 + 1 ))
    else
        SHUFFLE_SEED=1
    fi
fi
echo "Shuffle seed of the whole test programs: $SHUFFLE_SEED (SHUFFLE_SEED=$SHUFFLE_SEED replays their order)"

bash scripts/install-deps.sh
# The benchmarks are never run here: the release build below builds them.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVAINE_SANITIZE=ON -DMORVAINE_WERROR=ON \
  -DMORVAINE_BENCH=OFF
cmake --build build/sanitize -j"$(nproc)"

# The strict build: a warning fails the sanitizer build above and this release
# build of the game, tools and benchmarks (the optimiser finds warnings the
# debug build does not; the tests are built once, above, the benchmarks
# once, here), and clang-tidy
# checks the sources changed since the base (scripts/tidy.sh says which).
cmake -S . -B build/strict -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVAINE_TESTS=OFF -DMORVAINE_WERROR=ON
cmake --build build/strict -j"$(nproc)"
bash scripts/tidy.sh

export MORVAINE_HEADLESS=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# A short fuzz campaign over every data reader, so a regression on bad files
# fails the run too (scripts/fuzz.sh runs them longer).
FUZZ_SECONDS="${FUZZ_SECONDS:-5}" bash scripts/fuzz.sh

cd build/sanitize
ctest --output-on-failure -j"$(nproc)" --timeout 300

# Every test program run whole as well, in shuffled order (the seed printed
# at the start, so a failure replays), twice, one per core at a time: state
# that one test leaves behind fails the run here even though each test passes
# in a process of its own above. The tapes take longest (about 70 s of CPU a pass under
# the sanitizers, all the other programs together about 55 s), so they start
# first and the other programs share the remaining cores meanwhile.
# MORVAINE_WHOLE=0 leaves this pass out (for a quick local run).
[ "${MORVAINE_WHOLE:-1}" = 1 ] || exit 0
run_whole() {
    local program=$1
    if "./$program" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" --gtest_repeat=2 --gtest_brief=1 \
        > "$program.whole.log" 2>&1; then
        echo "$program whole, shuffled (seed $SHUFFLE_SEED), twice: passed"
    else
        echo "$program whole, shuffled (seed $SHUFFLE_SEED), twice: FAILED (build/sanitize/$program.whole.log)"
        grep -E "^\[  FAILED  \]|Failure|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error" "$program.whole.log" | head -40
        return 1
    fi
}
export -f run_whole
export SHUFFLE_SEED
find . -maxdepth 1 -name 'test_*' -type f -perm -u+x -printf '%f\n' | sort |
    awk '$0 == "test_tapes" { print; next } { rest = rest $0 "\n" } END { printf "%s", rest }' |
    xargs -P "$(nproc)" -I{} bash -c 'run_whole {}'
