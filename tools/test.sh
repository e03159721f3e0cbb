#!/usr/bin/env bash
# Builds what is stale and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/tools/setup.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"
