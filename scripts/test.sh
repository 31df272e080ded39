#!/usr/bin/env bash
# Builds the test configuration (ASan + UBSan, warnings as errors) and runs every test through ctest,
# with the local Firebird server started for the tests that go over TCP.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/start-firebird.sh
# The UDR module whose routines the comparer's fixtures declare.
scripts/install-udr.sh

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON >/dev/null
cmake --build build/test --parallel "$(nproc)"

# Credentials of the local server for the remote tests: Debian writes a random SYSDBA password.
pwfile=/etc/firebird/3.0/SYSDBA.password
if [[ -z "${QM_TEST_PASSWORD:-}" ]]; then
    if [[ -r $pwfile ]]; then
        QM_TEST_PASSWORD=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$pwfile")
    else
        QM_TEST_PASSWORD=$(sudo sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$pwfile")
    fi
fi
export QM_TEST_SERVER=${QM_TEST_SERVER:-localhost}
export QM_TEST_USER=${QM_TEST_USER:-SYSDBA}
export QM_TEST_PASSWORD

# Throw-away databases live here; the server may run as another user, so everyone may write.
export QM_TEST_TMP=${QM_TEST_TMP:-/tmp/quillmarsh-tests}
mkdir -p "$QM_TEST_TMP" && chmod 1777 "$QM_TEST_TMP"

# Bounded fuzzing of the parsers that read user input (before ctest, whose summary closes the run).
scripts/fuzz.sh

export QT_QPA_PLATFORM=offscreen
# The engine loads and unloads libraries with thread-local storage (ICU among them) as databases come
# and go; the leak checker's record of that storage goes stale and its tracer crashes at exit. Not
# following __tls_get_addr keeps the leak check without that record.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
