#!/usr/bin/env bash
# Builds what is stale and runs the main job on a built-in sample.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/tools/setup.sh" >/dev/null
PYTHONPATH="$top/build/python" OX_BIN_DIR="$top/build/bin" /usr/bin/python3 "$top/remap/demo.py"
