#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# The benchmarks are built too, though not run, so that a change that breaks
# them fails here rather than at the next measurement.
# The tests are built with Clang and linked with LLD: a sanitized test build
# costs about half the processor time it takes with GCC and the BFD linker
# (the run and install builds keep the system's default compiler, so both
# compilers see the code). Line tables are all the debug information a
# sanitizer's report needs to name files and lines. The libraries precompile
# the Qt headers their files share, which most of a file's time went to.
# The launcher's module is linked with the BFD linker instead: every
# end-to-end test loads it, and the sanitizers' data give it 650,000 relative
# relocations (16 MB unpacked). BFD packs them, with the version note glibc
# 2.36 asks of packed relocations and LLD 14 does not write; that takes about
# a fiftieth off the processor time of the end-to-end tests.
# The launcher's own code (not the tests) is compiled with -O1, as the
# sanitizers' authors advise: the launchers under test and the code the unit
# tests call run faster, and the suite takes about a twentieth less processor
# time, for a tenth more to build it.
cmake -S . -B build-test -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  "-DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=bfd -Wl,-z,pack-relative-relocs" \
  -DTESSELLON_SANITIZE=ON \
  -DTESSELLON_PRECOMPILE_HEADERS=ON \
  -DTESSELLON_CODE_OPTIMIZATION=-O1 \
  -DTESSELLON_BUILD_BENCH=ON
cmake --build build-test -j "$jobs"

export QT_QPA_PLATFORM=offscreen
# A smaller quarantine than the sanitizer's 256 MB: freed memory is poisoned
# just as well, and comes back sooner, so the launchers under test fault in
# fewer fresh pages (a twentieth of the suite's time on a virtual machine).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=32
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Waits in the tests end on the launcher's own signals; their ceilings, and
# CTest's per-test one, grow by TESSELLON_TEST_TIME_SCALE on a slow machine.
timeout=$(awk -v scale="${TESSELLON_TEST_TIME_SCALE:-1}" 'BEGIN { t = 300 * scale; print (t < 300 ? 300 : int(t)) }')
# Three tests for every four processors (at least two): an end-to-end test
# keeps its own X server and the launcher busy beside itself, and a test for
# every processor had each take longer (8 processors: 62-63 s against 65-66 s).
test_jobs=$(( jobs * 3 / 4 ))
[ "$test_jobs" -ge 2 ] || test_jobs=2
ctest --test-dir build-test --output-on-failure -j "$test_jobs" --timeout "$timeout"
