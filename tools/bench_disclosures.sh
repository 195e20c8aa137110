#!/usr/bin/env bash
# A disclosure record of 100,000 entries loaded (target under 200 ms), beside
# reading its bytes alone and beside Qt's JSON parser, in one run.
#
#   tools/bench_disclosures.sh [COUNT [RUNS]]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
build/bin/bench_disclosures "${1:-100000}" "${2:-5}"
